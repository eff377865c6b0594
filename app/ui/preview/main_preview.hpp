// The main preview canvas: the square in the floating sidebar that shows the
// edited clip's laser output over its background, video or image backdrop and
// graticule. Each GUI frame the sidebar builds a MainPreview and calls show,
// which lays the canvas out, runs its interaction steps, paints it and
// returns what happened as a MainPreviewResult; the sidebar applies the
// result (selection, layer transforms, mask shapes, drawings, clip actions).
// The canvas itself changes nothing and keeps no state beyond widget memory
// and its checkerboard cache.
//
// The laser output is drawn by the GPU's afterglow (and bloom) callbacks when
// the renderer has GPU preview effects and they are wanted, otherwise by the
// GUI's own painter, so the canvas works on every renderer and in tests.
//
// Thread ownership: the GUI thread. Every list in the input is a shared,
// immutable snapshot; the canvas only reads it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/ui/preview/draw_records.hpp"
#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/paint/texture_cache.hpp"
#include "engine/clip/draw_settings.hpp"
#include "engine/clip/layer_transforms.hpp"
#include "engine/clip/mask.hpp"
#include "engine/geometry/preview.hpp"
#include "engine/vectorizer/point.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
class Lay;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui::preview {

using toolkit::Vec2;
using OutputPoints = std::shared_ptr<const std::vector<engine::vectorizer::Point>>;

class PreviewInteraction;

// Widget memory the canvas shares with the application shell (the square's
// size is kept under the preview worker's kMainPreviewSquareSizeKey).
inline constexpr std::string_view kPickedLayerKey = "main_preview_picked_layer";  // LayerId
inline constexpr std::string_view kSelectionBoxShownKey = "main_preview_selection_box_shown";  // bool
// The canvas widget's own id; its per-gesture memory hangs below it.
inline constexpr std::string_view kCanvasId = "main_preview";

// Checkerboard cell edge, graticule divisions and corner radius, in points.
inline constexpr float kCheckerCell = 16.0f;
inline constexpr int kGraticuleDivisions = 8;
inline constexpr float kTickHalfLength = 3.0f;
inline constexpr float kCentreTickHalfLength = 6.0f;
inline constexpr float kCornerRadius = 12.0f;
inline constexpr float kDebugPointRadius = 2.0f;
inline constexpr float kBlankPointRadius = 4.0f;
inline constexpr float kPlaceholderTextSize = 14.0f;

// The source feeding the texture and point frame, for the placeholder text.
enum class BackdropKind : std::uint8_t { Other, ImageFile, NdiVideo, LaserStream };

inline constexpr std::string_view kBrowseImageText = "Browse for an image to preview it here";
inline constexpr std::string_view kConnectNdiText = "Connect to an NDI source to see the feed";
inline constexpr std::string_view kWaitingStreamText = "Waiting for a laser point stream";

// The draw layer being edited on the canvas.
struct DrawOverlay {
  DrawTarget target;
  const engine::clip::DrawSettings* settings = nullptr;  // the drawing; never null while drawing
  engine::clip::OutputTransform view;  // the draw layer's transform, used in layer view
  DrawSession* session = nullptr;  // the host's draw session; never null while drawing
  bool changed = false;  // the caller changed the drawing this frame
};

// The selected layer's output transform and which handles it allows (the
// caller forbids scaling or rotating while those parameters are driven).
struct SelectedTransform {
  engine::clip::OutputTransform transform;
  bool can_scale = true;
  bool can_rotate = true;
};

struct LayerFrame {
  LayerId layer = 0;
  OutputPoints points;
};
struct MenuLayer {
  LayerId layer = 0;
  DrawConversion conversion = DrawConversion::NotConvertible;
};
struct LayerShift {
  LayerId layer = 0;
  Vec2 shift;
};

struct MainPreviewResult;

// The canvas's input, built anew each frame; lists are borrowed.
struct MainPreview {
  std::optional<DrawOverlay> draw_overlay;
  LayerId mask_layer = 0;
  std::optional<engine::clip::MaskShape> mask_shape;
  float mask_feather = 0.0f;
  engine::clip::MaskMode mask_mode = engine::clip::MaskMode::KeepInside;
  std::array<float, 2> afterglow_params{0.0f, 0.0f};  // fade and blur, handed to the afterglow
  float glow = 0.0f;
  // Absent: no GPU preview effects on this renderer; else whether afterglow is on.
  std::optional<bool> gpu_afterglow;
  LayerId selected_layer = 0;
  std::optional<SelectedTransform> selected_transform;
  std::span<const LayerFrame> layer_frames;  // stack order, the last topmost
  std::span<const MenuLayer> menu_layers;
  std::span<const LayerShift> layer_shifts;
  std::optional<toolkit::TextureCache::Entry> texture;  // video or image frame, size in texels
  OutputPoints point_frame;  // null: no frame
  std::optional<engine::geometry::PrebuiltGeometry> geometry;
  float line_width = 2.0f;
  bool show_video = true;
  bool show_checkered = false;
  bool show_oscilloscope_grid = false;
  bool fit_texture = false;
  bool enable_drag_to_pan = false;
  bool debug_show_points = false;
  BackdropKind backdrop_kind = BackdropKind::Other;
  // The picking, menu, mask and draw steps; null runs none of them.
  PreviewInteraction* interaction = nullptr;

  bool drawing() const { return draw_overlay.has_value(); }
  // Drawing in the source view, where the layer's output is not shown.
  bool document_view() const { return draw_overlay && draw_overlay->session && !draw_overlay->session->layer_view; }

  MainPreviewResult show(toolkit::Ui& ui, toolkit::Lay& lay) const;
};

// What the canvas did this frame; optional fields are absent unless their
// event happened.
struct MainPreviewResult {
  struct DoubleClick {
    LayerId layer = 0;
    Vec2 pointer;  // screen points
    float line_width = 0.0f;
  };
  struct Reorder {
    std::size_t from = 0;
    std::size_t to = 0;
  };
  struct Shift {
    LayerId layer = 0;
    Vec2 shift;  // canvas units
  };
  struct DrawChange {
    DrawTarget target;
    engine::clip::DrawSettings settings;
  };
  struct DocumentChange {
    DrawTarget target;
    TargetDocument document;
  };
  struct MaskEdit {
    LayerId layer = 0;
    std::optional<engine::clip::MaskShape> shape;
  };
  struct Visibility {
    LayerId layer = 0;
    bool visible = true;
  };
  struct Transform {
    LayerId layer = 0;
    engine::clip::OutputTransform transform;
  };

  std::optional<LayerId> select_layer;
  std::optional<DoubleClick> double_clicked;
  std::optional<Reorder> reorder_layer;
  std::optional<LayerId> convert_to_draw;
  std::optional<LayerId> delete_layer;
  std::optional<Shift> output_shift;
  std::optional<DrawChange> draw_settings;
  std::optional<DocumentChange> target_document;
  std::optional<MaskEdit> mask_edit;
  std::optional<Visibility> layer_visibility;
  std::optional<Transform> output_transform;
  toolkit::Rect canvas_rect;  // always: the square
  bool dragging = false;
};

// Canvas point n (−1..1, y down) on the screen, per axis.
inline Vec2 canvas_to_screen(toolkit::Rect square, float x, float y) {
  const float side = square.width();
  return {square.min.x + (x + 1.0f) * 0.5f * side, square.min.y + (y + 1.0f) * 0.5f * side};
}

// The physical pixel size of a side: side × pixels per point truncated,
// 0 below zero or not a number, saturated at the largest unsigned 32-bit value.
std::uint32_t pixel_size(float side, float pixels_per_point);

}  // namespace quorvexia::app::ui::preview
