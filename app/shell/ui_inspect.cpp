// What the window shows, as the web API's UI snapshot reports it.

#include "app/shell/preview_app.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::app {

UiSnapshot PreviewApp::ui_snapshot(toolkit::Ui& ui, const runtime::PipelineState& state) const {
  UiSnapshot s;
  s.workspace_tab = ui_state.workspace_tab;
  s.modal = ui_state.modal;
  if (s.modal == ModalKind::Settings) s.settings_tab = ui_state.settings_tab;
  if (s.modal == ModalKind::OutputSettings) {
    s.output_settings = UiSnapshot::OutputSettings{
        ui_state.selected_laser, ui_state.selected_laser ? std::optional(ui_state.laser_tab) : std::nullopt,
        ui_state.selected_output_group};
  }
  if (!config_load_errors.empty()) s.blocking_dialogs.emplace_back("config_errors");
  if (agreement->acceptance_required()) s.blocking_dialogs.emplace_back("agreement");
  if (const auto* cards = ui.memory().peek<std::vector<AnnouncedDialog>>(toolkit::Id::of(modal_keys::kCardsPreviousPass))) {
    for (const auto& card : *cards)
      if (const auto rect = ui.last_area_rect(card.area)) s.dialogs.push_back(NamedRect{card.title, UiRect::of(*rect)});
  }
  s.preview_focus = preview_focus_in_effect(state);
  s.clip_deck_visible = prefs->prefs().show_clip_deck && !s.preview_focus;
  s.windows.record = ui_state.record_window_open;
  s.windows.output_previews.assign(ui_state.output_previews.begin(), ui_state.output_previews.end());
  for (const auto* spec : {&kOutputGroupsPanel, &kBeamViewPanel})
    if (detached.is_open(spec->name)) s.windows.detached_panels.emplace_back(spec->name);
  s.selection.clip_id = state.selected_clip_id;
  if (state.selected_clip_id) s.selection.layer_id = ui_state.active_layer;
  s.selection.deck_clip_ids.assign(ui_state.deck_selection.begin(), ui_state.deck_selection.end());
  s.focus.area = active_area::get(ui);
  s.focus.text_input = !ui.focused().none();
  const toolkit::Rect content = ui.display_rect();
  s.viewport = {content.max.x - content.min.x, content.max.y - content.min.y, ui.pixels_per_point(), 1.0f};
  s.theme = "dark";
  s.panels.push_back(NamedRect{"window", UiRect::of(content)});
  for (const auto& region : panel_regions) s.panels.push_back(NamedRect{region.name, UiRect::of(region.rect)});
  s.perf = {last_frame_us[0], last_frame_us[1]};
  return s;
}

}  // namespace quorvexia::app
