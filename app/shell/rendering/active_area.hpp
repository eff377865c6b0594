// The workspace tab the active area follows (the area itself is
// app/ui/active_area's), and the undo-gesture token: one value for every
// frame of one drag or one stretch of typing into one field, a new one with
// every new gesture. All of it lives in the toolkit's widget memory, never
// saved.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/ui/active_area/active_area.hpp"
#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/core/id.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
}

namespace quorvexia::app {

namespace toolkit = ui::toolkit;

using ui::ActiveArea;
using ui::label;
using ui::WorkspaceTab;
using ui::wire_name;
using ui::workspace_tab_from;
namespace active_area = ui::active_area;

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
