// The floating sidebar of the clip editor: at the top right the panel stack
// (macros board, layers board), at the bottom right the square preview pane
// with its rate readout, overlay buttons and resize handle; in preview-focus
// mode the preview moves to the focus arrangement's square with a spring.
// This header holds the sidebar's arithmetic and the pane's small state;
// the boards and the preview itself are drawn by their own views.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/floating_sidebar/focus.hpp"
#include "app/ui/floating_sidebar/readout.hpp"
#include "app/ui/main_layout/clip_action.hpp"
#include "app/ui/toolkit/core/clock.hpp"
#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/paint/color.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
}

namespace quorvexia::app::ui::floating_sidebar {

inline constexpr float kMargin = 8.0f;
inline constexpr float kStackWidth = 360.0f;
inline constexpr float kBoardGap = 4.0f;
inline constexpr float kPreviewGap = 12.0f;
inline constexpr float kMinPreviewSide = 200.0f;
inline constexpr float kDefaultPreviewSide = 360.0f;
inline constexpr float kToolStripHeight = 36.0f;
inline constexpr std::string_view kPreviewSideKey = "floating_sidebar_preview_side";

// The stored preferred preview side; 360 when none is stored.
float preferred_preview_side(toolkit::Ui& ui);
// Stores it (persisted with the window's state).
void set_preferred_preview_side(toolkit::Ui& ui, float side);

// The docked preview's side S and top P with the available room: the side
// within 200 and the room (never below 200), the preview resting on the
// area's bottom margin below the tool strip.
struct DockedPreview {
  float max_side = 0.0f;  // M
  float side = 0.0f;      // S
  float top = 0.0f;       // P
};
// Before the panel stack: the whole area's height.
DockedPreview docked_preview(toolkit::Rect area, bool drawing_layer, float preferred);

// The panel stack's vertical budget once the macros board is drawn: the
// layers board's chrome C, the earliest preview top T0, the recomputed
// preview, and the layers board's band.
struct StackLayout {
  float chrome = 0.0f;             // C
  float earliest_preview_top = 0;  // T0
  DockedPreview preview;           // with M' for the room
  float board_top = 0.0f;
  float board_bottom = 0.0f;  // never above board_top
};
struct BoardStyle {
  float row_height = 18.0f;    // the style's interactive height
  float item_spacing = 3.0f;   // vertical item spacing
};
StackLayout stack_layout(toolkit::Rect area, float cursor_y, bool drawing_layer, bool layers_board_open,
                         float preferred, BoardStyle style = {});

// The panel stack's top-left corner when docked.
toolkit::Vec2 docked_stack_corner(toolkit::Rect area);

// The pane between docked (t = 0) and focused (t = 1).
struct PaneSquare {
  toolkit::Vec2 corner;
  float side = 0.0f;
};
PaneSquare pane_square(PaneSquare docked, PaneSquare focused, float t);

// The preview's display parameters from the preview preferences.
struct PreviewDisplay {
  float persistence = 0.0f;
  float blur = 0.0f;
  float glow = 0.0f;
  bool afterglow_pass = false;
};
PreviewDisplay preview_display(const engine::config_file::PreviewPrefs& prefs, bool full_persistence);

// The side a drag of the resize handle asks for: the mean of the pointer's
// distances from the preview's bottom-right corner, within 200 and
// max(limit, 200).
float resize_side(toolkit::Rect preview, toolkit::Vec2 pointer, float limit);

// ---- the rate readout -----------------------------------------------------------


struct ReadoutText {
  std::string text;
  toolkit::Color32 color;
};
// "{points} points", " | ", "{rate} FPS" with their colours; the rate in
// `error_red` when shown and below 10.
std::vector<ReadoutText> readout_texts(const FpsMonitor& monitor, toolkit::Color32 error_red);

// ---- clip actions ---------------------------------------------------------------

// Appends the action that replaces the edited clip with a copy of `clip`.
void commit_clip(const engine::clip::Clip& clip, std::vector<ClipAction>& actions);
// The delete action for a layer of `clip`; none for the last layer (a clip
// keeps at least one) or a layer not in the clip.
std::optional<ClipAction> delete_layer_action(const engine::clip::Clip& clip, std::uint64_t layer_id);

// ---- the "Keep in focus" menu ---------------------------------------------------

struct CompanionEntry {
  FocusCompanion companion;
  bool checked = false;
  bool no_room = false;
};
// The menu's four entries in order, with their check marks and "no room".
std::vector<CompanionEntry> companion_entries(const FocusCompanions& companions,
                                              const std::vector<FocusCompanion>& no_room);

}  // namespace quorvexia::app::ui::floating_sidebar
