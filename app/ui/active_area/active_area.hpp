// Which work area the keyboard belongs to: the clip deck, the workspace of
// the current tab, the node-graph editor or the timeline. Set by presses in
// the editors' regions and by tab changes, read by the shortcuts and by the
// editors before they act on keys. Kept in the window's widget memory, so
// any view reads or sets it without the application object; never saved.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/ui/toolkit/core/geometry.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
}

namespace quorvexia::app::ui {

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
// Sets the area when any pointer button was pressed this frame and the
// pointer is known and inside `rect` (edges included).
void set_on_click_in(toolkit::Ui& ui, toolkit::Rect rect, ActiveArea area);
// The area the shortcuts act for: the timeline only while the Timeline tab
// is shown, the node-graph editor only while the Edit Clip tab is, else the
// stored area; the workspace in the other cases.
ActiveArea effective(ActiveArea stored, WorkspaceTab shown);
}  // namespace active_area

}  // namespace quorvexia::app::ui
