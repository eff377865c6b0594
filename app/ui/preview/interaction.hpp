// The steps that run inside the canvas's frame besides painting: picking
// and the selection box with its transform handles, the context menus, mask
// editing and the vector draw overlay. The canvas calls them at fixed places
// of its frame through this interface; the default does nothing, so a
// canvas without them senses clicks (and drags when dragging to pan is on)
// and never reports a pick.
#pragma once

#include <optional>

#include "app/ui/preview/main_preview.hpp"
#include "app/ui/toolkit/core/id.hpp"
#include "app/ui/toolkit/input/response.hpp"

namespace quorvexia::app::ui::preview {

// One frame of the canvas as the steps see it.
struct CanvasFrame {
  toolkit::Ui& ui;
  const MainPreview& input;
  toolkit::Id id;  // the canvas widget's id
  toolkit::Rect square;
  float side = 0.0f;
  toolkit::Response& response;
  MainPreviewResult& result;
};

// What the drawing step did to the drawing this frame.
struct DrawStep {
  // The working copy of the drawing's objects, when a path menu action or
  // the overlay edited them.
  std::optional<engine::clip::DrawObjectList> objects;
  bool changed = false;
  std::optional<TargetDocument> document;
};

class PreviewInteraction {
 public:
  virtual ~PreviewInteraction() = default;

  // ---- interaction, in this order, before painting ---------------------------
  // The Space key, the selection box and its handles, transform gestures.
  virtual void space_and_selection_box(CanvasFrame&) {}
  // The hover test, drag start and the layer drag.
  virtual void hover_and_drag(CanvasFrame&) {}
  // The secondary-click target and the context menus.
  virtual void menus(CanvasFrame&) {}
  // Primary clicks, double clicks, picking and the pointer cursor.
  virtual void clicks_and_picking(CanvasFrame&) {}

  // ---- painting, at their places among the canvas's layers --------------------
  // Over the graticule, under the laser output.
  virtual void paint_hover_halo(CanvasFrame&) {}
  // Over the laser output; returns whether the selection box is shown.
  virtual bool paint_selection_box(CanvasFrame&) { return false; }
  // Mask shape, outline and handles, when a mask shape is edited.
  virtual void mask_editing(CanvasFrame&) {}
  // The path menu's action and the draw overlay, when drawing.
  virtual DrawStep draw_overlay(CanvasFrame&) { return {}; }
};

}  // namespace quorvexia::app::ui::preview
