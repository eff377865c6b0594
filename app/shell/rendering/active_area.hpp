// Which part of the window takes keyboard shortcuts, the workspace tab it
// follows, and the undo-gesture token: one value for every frame of one drag
// or one stretch of typing into one field, a new one with every new gesture.
// All of it lives in the toolkit's widget memory, never saved.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/core/id.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
}

namespace quorvexia::app {

namespace toolkit = ui::toolkit;

enum class ActiveArea : std::uint8_t { ClipDeck = 0, Workspace = 1, NodeGraph = 2, Timeline = 3 };
// "clip_deck", "workspace_content", "node_graph", "timeline".
std::string_view wire_name(ActiveArea area);

enum class WorkspaceTab : std::uint8_t { Library, ClipEditor, Cues, Timeline };
// "Library", "Edit Clip", "Cues", "Timeline".
std::string_view label(WorkspaceTab tab);
// "library", "clip_editor", "cues", "timeline".
std::string_view wire_name(WorkspaceTab tab);
std::optional<WorkspaceTab> workspace_tab_from(std::string_view wire);

namespace active_area {
// Memory key of the stored area.
inline constexpr std::string_view kKey = "quorvexia_active_area";
// The stored area; the clip deck when none is stored.
ActiveArea get(toolkit::Ui& ui);
void set(toolkit::Ui& ui, ActiveArea area);
// Sets the area when any pointer button was pressed this frame inside
// `rect` (edges included).
void set_on_click_in(toolkit::Ui& ui, toolkit::Rect rect, ActiveArea area);
}  // namespace active_area

// The memory key of the tab the active area last followed.
inline constexpr std::string_view kRememberedTabKey = "active_area_workspace_tab";
// The memory key of a window's gesture record (with the window's id).
inline constexpr std::string_view kGestureKey = "undo_gesture_instance";

// The main window's id; a detached panel window passes its own.
inline const toolkit::Id kMainWindow = toolkit::Id::of("quorvexia_main_window");

// The token of the gesture in progress in `window`, none between gestures.
// Several calls in one frame agree unless the drag or the focus changed.
std::optional<std::uint64_t> active_gesture_token(toolkit::Ui& ui, toolkit::Id window = kMainWindow);

// Moves the active area with a changed tab (the timeline area for the
// Timeline tab, else the workspace); the first call only remembers the tab.
void sync_active_area_with_workspace_tab(toolkit::Ui& ui, WorkspaceTab tab);

}  // namespace quorvexia::app
