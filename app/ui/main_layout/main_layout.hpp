// The clip-editor area of the "Edit Clip" tab: the two editing columns of
// the selected clip (clip options left, modulators right), the whole area for
// the clip options of a node-graph layer, or a centred layer-type picker for
// an empty cell of the clip grid; and the drag-driven auto-scroll of the
// columns. It returns what the panels inside produced; the shell applies it.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ui/floating_sidebar/focus.hpp"
#include "app/ui/icon_font/icon.hpp"
#include "app/ui/main_layout/clip_action.hpp"
#include "app/ui/toolkit/core/geometry.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
}

namespace quorvexia::app::ui {

struct Region;

// What the modulators column produced; passed through to the shell, which
// applies it when it has an updated clip or its apply flag is set.
struct ModulatorsPanelOutput {
  std::optional<engine::clip::Clip> updated_clip;
  std::optional<std::uint64_t> second;
  std::vector<engine::clip::ClipEdit> edits;
  bool apply = false;
  std::optional<std::uint8_t> request;
};

struct CentralPanelOutput {
  ModulatorsPanelOutput modulators;
  std::vector<ClipAction> clip_actions;
  std::optional<toolkit::Rect> modulators_rect;
};

// The panels drawn inside the columns (the clip options panel, the
// modulators panel and its type picker); the shell passes the real ones,
// tests fakes.
class ClipEditorPanels {
 public:
  virtual ~ClipEditorPanels() = default;
  // The clip options panel below the column's heading; its actions.
  virtual std::vector<ClipAction> clip_options(Region& region) = 0;
  // The modulators of the clip below the column's header row, with the
  // working copy's edits taken.
  virtual ModulatorsPanelOutput modulators(Region& region) = 0;
  // The add button of the modulators column was clicked.
  virtual void open_modulator_picker(toolkit::Ui& ui) = 0;
};

struct ClipEditorInputs {
  // The selected clip's id, when one is selected.
  std::optional<std::uint64_t> selected_clip;
  // The selected clip's layer content is a node graph.
  bool node_graph_layer = false;
  // The selected empty cell of the clip grid (column, row).
  std::optional<std::pair<std::uint64_t, std::uint64_t>> empty_cell;
  // The focus arrangement's columns while the preview is focused.
  std::optional<std::span<const floating_sidebar::FocusColumn>> columns;
};

CentralPanelOutput show_clip_editor_columns(toolkit::Ui& ui, toolkit::Rect area, const ClipEditorInputs& inputs,
                                            ClipEditorPanels& panels);

namespace main_layout {

// The two-column arrangement of an area: each column half of the width left
// of the sidebar's 376 points, held between 300 and 416 but never above that
// half nor below 0, the pair centred in that width.
struct TwoColumns {
  float width = 0.0f;
  float offset = 0.0f;
  toolkit::Rect clip_options;
  toolkit::Rect modulators;
};
TwoColumns two_columns(toolkit::Rect area);

struct LayerTypeChoice {
  std::string_view title;
  std::string_view description;
  icon_font::Icon icon;
  engine::clip::LayerType layer_type;
  engine::clip::InputMode source;
};
// The picker's nine cards, in order.
std::span<const LayerTypeChoice> layer_type_choices();

inline constexpr float kPickerWidth = 416.0f;
inline constexpr std::string_view kPickerHeader = "Pick a layer type to get started";
// 72 + the rows + 8 between rows + 24.
float picker_height(std::span<const float> row_heights);
// The panel centred in `area` (a dimension that does not fit starts at the edge).
toolkit::Rect picker_panel(toolkit::Rect area, float height);

// The auto-scroll of a column while a modulator is dragged, in points per
// second: up to 400 within 40 points of the column's top (negative) or
// bottom, falling to 0 at 40 points inside.
float drag_scroll_speed(float pointer_y, float top, float bottom);
// The new offset after moving by `delta`, kept within the content.
float clamp_scroll(float offset, float delta, float content_height, float inner_height);

// A column's scroll state as the auto-scroll sees it.
struct ColumnScroll {
  float offset = 0.0f;
  float content_height = 0.0f;
  toolkit::Rect inner;
};
// Moves the column while a modulator drag holds the pointer near an edge,
// minus the wheel scroll no area took this frame; asks for repaints while it
// moves. Returns whether the offset changed.
bool apply_modulation_drag_scroll(toolkit::Ui& ui, ColumnScroll& scroll, float unconsumed_wheel_y);

// The temporary flag (a bool in widget memory) that scrolls the modulators
// column to its end in the next frame that shows it, once.
inline constexpr std::string_view kScrollModulatorsToBottomKey = "scroll_modulators_to_bottom";

namespace columns {
// One clip options column in `rect`: a scroll area with the panel margins,
// the heading "Layer" and the clip options panel.
std::vector<ClipAction> show_clip_options_column(toolkit::Ui& ui, toolkit::Rect rect, ClipEditorPanels& panels);
// One modulators column: the header row ("Modulators" and the add button,
// hint "Add Modulator (Ctrl+.)") and the modulators panel.
ModulatorsPanelOutput show_modulators_column(toolkit::Ui& ui, toolkit::Rect rect, ClipEditorPanels& panels);
}  // namespace columns

// The clip deck's rectangle, kept for the active-area rules.
inline constexpr std::string_view kClipDeckRectKey = "quorvexia_clip_deck_rect";
// Stores the deck's rectangle and makes the deck the active area on a press
// inside it; run by the deck's scroll container every frame.
void note_clip_deck(toolkit::Ui& ui, toolkit::Rect deck);

}  // namespace main_layout

}  // namespace quorvexia::app::ui
