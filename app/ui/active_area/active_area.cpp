#include "app/ui/active_area/active_area.hpp"

#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app::ui {

namespace tk = toolkit;

std::string_view wire_name(ActiveArea area) {
  switch (area) {
    case ActiveArea::ClipDeck: return "clip_deck";
    case ActiveArea::Workspace: return "workspace_content";
    case ActiveArea::NodeGraph: return "node_graph";
    case ActiveArea::Timeline: return "timeline";
  }
  return "clip_deck";
}

std::string_view label(WorkspaceTab tab) {
  switch (tab) {
    case WorkspaceTab::Library: return "Library";
    case WorkspaceTab::ClipEditor: return "Edit Clip";
    case WorkspaceTab::Cues: return "Cues";
    case WorkspaceTab::Timeline: return "Timeline";
  }
  return "Library";
}

std::string_view wire_name(WorkspaceTab tab) {
  switch (tab) {
    case WorkspaceTab::Library: return "library";
    case WorkspaceTab::ClipEditor: return "clip_editor";
    case WorkspaceTab::Cues: return "cues";
    case WorkspaceTab::Timeline: return "timeline";
  }
  return "library";
}

std::optional<WorkspaceTab> workspace_tab_from(std::string_view wire) {
  for (auto tab : {WorkspaceTab::Library, WorkspaceTab::ClipEditor, WorkspaceTab::Cues, WorkspaceTab::Timeline})
    if (wire_name(tab) == wire) return tab;
  return std::nullopt;
}

namespace active_area {

ActiveArea get(tk::Ui& ui) {
  const auto* area = ui.memory().peek<ActiveArea>(tk::Id::of(kKey));
  return area ? *area : ActiveArea::ClipDeck;
}

void set(tk::Ui& ui, ActiveArea area) { ui.memory().insert(tk::Id::of(kKey), area); }

void set_on_click_in(tk::Ui& ui, tk::Rect rect, ActiveArea area) {
  const auto p = ui.pointer();
  if (!p) return;
  bool pressed = false;
  for (int b = 0; b < tk::kPointerButtons; ++b) pressed = pressed || ui.pointer_pressed(static_cast<tk::PointerButton>(b));
  if (pressed && p->x >= rect.min.x && p->x <= rect.max.x && p->y >= rect.min.y && p->y <= rect.max.y) set(ui, area);
}

ActiveArea effective(ActiveArea stored, WorkspaceTab shown) {
  if (stored == ActiveArea::Timeline && shown != WorkspaceTab::Timeline) return ActiveArea::Workspace;
  if (stored == ActiveArea::NodeGraph && shown != WorkspaceTab::ClipEditor) return ActiveArea::Workspace;
  return stored;
}

}  // namespace active_area

}  // namespace quorvexia::app::ui
