// The floating sidebar drawn for one frame: the panel stack (macros board,
// layers board) in the area "floating_sidebar_top" and the preview pane in
// "floating_sidebar_preview", docked at the bottom right of the clip-editor
// area or moved by a spring into the focus arrangement's square. The bodies
// of the boards and the main preview belong to their own views and reach the
// sidebar through SidebarBodies.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/ui/floating_sidebar/focus.hpp"
#include "app/ui/floating_sidebar/sidebar.hpp"
#include "app/ui/floating_sidebar/surroundings.hpp"
#include "app/ui/toolkit/core/geometry.hpp"
#include "engine/clip/layer_transforms.hpp"

namespace quorvexia::app::ui {
struct Region;
}

namespace quorvexia::app::ui::floating_sidebar {

// What the main preview reported about the frame.
struct PreviewReport {
  // The preview's rectangle as drawn (P).
  toolkit::Rect rect;
  // A layer picked in the preview (clicked, or its "Select").
  std::optional<std::uint64_t> picked_layer;
  // A layer's visibility changed there ("Hide").
  std::optional<std::pair<std::uint64_t, bool>> visibility;
  // A layer moved in the preview's menu: from and to positions.
  std::optional<std::pair<std::size_t, std::size_t>> reorder;
  std::optional<std::uint64_t> convert_to_draw;
  std::optional<std::uint64_t> delete_layer;
  // Edits of a layer's output shift or output transform.
  std::optional<std::pair<std::uint64_t, std::array<float, 2>>> output_shift;
  std::optional<std::pair<std::uint64_t, engine::clip::OutputTransform>> output_transform;
  bool preview_flag = false;
};

class SidebarBodies {
 public:
  virtual ~SidebarBodies() = default;
  // The macros board in the panel stack.
  virtual MacrosBoardReport macros_board(Region& region) = 0;
  // The layers board; the clip edits made in its list.
  virtual std::vector<engine::clip::ClipEdit> layers_board(Region& region) = 0;
  // The main preview in the square `rect`.
  virtual PreviewReport main_preview(toolkit::Ui& ui, toolkit::Rect rect) = 0;
};

struct FloatingSidebarParams {
  std::optional<float> measured_rate;
  const focus::FocusLayout* focus_layout = nullptr;
  const engine::clip::Clip* clip = nullptr;
  std::optional<std::uint64_t> selected_layer;
  FpsMonitor* fps = nullptr;
  toolkit::Rect area;
  FocusCompanions companions;
  bool preview_focused = false;
  bool focus_available = true;
  // The layers board's collapsing state (open by default).
  bool layers_board_open = true;
  // The working copy the macro edits apply to.
  engine::clip::Clip* working = nullptr;
  MacrosSurroundings macros;
  // The clip options' "New Layer" flag (set by the layers board's "Add
  // layer") and draw-mode flag; the dialog shows while the first is set.
  bool* add_layer_picker_open = nullptr;
  bool* draw_mode = nullptr;
  // A clip dragged from the deck, while the deck drags one.
  std::optional<std::uint64_t> deck_drag_clip;
};

struct FloatingSidebarResult {
  std::optional<std::uint64_t> gesture_token;
  std::vector<ClipAction> clip_actions;
  bool toggle_focus = false;
  bool preview_flag = false;
  std::optional<FocusCompanion> companion_toggle;
  // Also handed back: the learn actions of the macro slots, and whether the
  // deck's clip drag ended on the layers board.
  std::vector<UiAction> learn_actions;
  bool deck_drag_ended = false;
  // Where the panel stack and the preview went (the shell's tours and tests read them).
  std::optional<toolkit::Rect> layers_board;
  toolkit::Rect preview;
};

FloatingSidebarResult render_floating_sidebar(toolkit::Ui& ui, const FloatingSidebarParams& params,
                                              SidebarBodies& bodies);

}  // namespace quorvexia::app::ui::floating_sidebar
