// Modals, detached panels and preview focus: small methods several parts
// of the shell share.

#include "app/shell/preview_app.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "engine/util/log.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/state/state.hpp"
#include "telemetry/analytics.hpp"

namespace quorvexia::app {

namespace {

const engine::log::Logger& detached_logger() {
  static const auto& l = engine::log::get("quorvexia::app::detached_windows");
  return l;
}

const engine::log::Logger& focus_logger() {
  static const auto& l = engine::log::get("quorvexia::app::preview_focus");
  return l;
}

bool is_graph_layer(const engine::clip::Clip& clip, std::optional<std::uint64_t> layer_id) {
  if (!layer_id) return false;
  for (const auto& layer : clip.layers)
    if (layer.id == *layer_id) return layer.content.layer_type() == engine::clip::LayerType::NodeGraph;
  return false;
}

}  // namespace

void PreviewApp::open_modal(std::optional<ModalKind> kind) {
  if (kind) ui_state.show_assign_output_hint = false;
  if (ui_state.modal == ModalKind::OutputSettings && kind != ModalKind::OutputSettings) {
    exit_wizard_or_clear_test_modes();
  }
  if (ui_state.modal == ModalKind::EditEffect && kind != ModalKind::EditEffect) ui_state.fx_editor.reset();
  ui_state.modal = kind;
}

void PreviewApp::exit_wizard_or_clear_test_modes() {
  // The laser-profile wizard comes with the output settings; until then
  // there is nothing of it to restore, and the test patterns are cleared.
  pipeline->send(runtime::PipelineCommand{runtime::PipelineCommand::Output{runtime::OutputCommand{runtime::OutputCommand::ClearTestModes{}}}});
}

bool PreviewApp::beam_view_visible() const {
  if (detached.is_open(kBeamViewPanel.name)) return true;
  return ui_state.beam_view_inline;
}

void PreviewApp::toggle_detached_panel(const DetachedPanelSpec& spec) {
  const auto stored = prefs->detached_window(spec.name);
  DetachedState& window = detached.state_mut(spec.name);
  if (window.open) {
    window.close();
    detached_logger().info("Re-attached {}", spec.title);
  } else {
    window.open_at(stored, seams.screen);
    if (!window.size) window.size = spec.default_size;
    detached_logger().info("Detached {} into its own window", spec.title);
  }
  DetachedWindowPrefs record;
  if (window.position && window.size) {
    record.outer_pos = window.position;
    record.inner_size = window.size;
  }
  record.manual_height = window.manual_height;
  record.open = window.open;
  prefs->set_detached_window(spec.name, record);
  if (spec.name == kBeamViewPanel.name && window.open) {
    telemetry::analytics::mark_feature_used(telemetry::analytics::UsageFeature::BeamView);
  }
}

void PreviewApp::toggle_preview_focus(toolkit::Ui& ui, bool has_selected_clip) {
  if (ui_state.preview_focus) {
    ui_state.preview_focus = false;
  } else {
    if (!has_selected_clip) {
      focus_logger().info("Preview focus needs an open clip");
      return;
    }
    const runtime::PipelineState& state = pipeline->poll_state();
    if (const auto* clip = state.selected_clip(); clip && is_graph_layer(*clip, ui_state.active_layer)) {
      focus_logger().info("Preview focus is unavailable on node graph layers");
      return;
    }
    if (ui_state.workspace_tab != WorkspaceTab::ClipEditor) {
      ui_state.workspace_tab = WorkspaceTab::ClipEditor;
      active_area::set(ui, ActiveArea::Workspace);
    }
    ui_state.preview_focus = true;
  }
  focus_logger().info("Preview focus: {}", ui_state.preview_focus);
}

bool PreviewApp::preview_focus_in_effect(const runtime::PipelineState& state) const {
  if (!ui_state.preview_focus || ui_state.workspace_tab != WorkspaceTab::ClipEditor) return false;
  const auto* clip = state.selected_clip();
  return clip && !is_graph_layer(*clip, ui_state.active_layer);
}

void PreviewApp::show_effects_tour(toolkit::Ui&, const runtime::PipelineState&, toolkit::Vec2) {
  // The onboarding tours, with the effects tour's steps and card, come with
  // the tour engine; until then tours are off and there is nothing to show.
}

TimelineTourWorkspace PreviewApp::timeline_tour_workspace(const runtime::PipelineState& state,
                                                          bool caller_flag) const {
  TimelineTourWorkspace w;
  switch (state.project.timeline.frame_rate) {
    case engine::FrameRate::Fps25: w.frame_rate = 25.0; break;
    case engine::FrameRate::Fps2997DropFrame: w.frame_rate = 29.97; break;
    case engine::FrameRate::Fps30NonDrop: w.frame_rate = 30.0; break;
    default: w.frame_rate = 24.0;
  }
  if (state.timeline_markers) w.marker_count = state.timeline_markers->size();
  if (state.audio_clips) w.audio_clip_count = state.audio_clips->size();
  if (state.timeline_clips) w.timeline_clip_count = state.timeline_clips->size();
  w.timeline_length = state.project.timeline.end_frame.value_or(0);
  w.on_timeline_tab = ui_state.workspace_tab == WorkspaceTab::Timeline;
  // The snapshot carries no transport state yet: playback reads as stopped.
  w.caller_flag = caller_flag;
  // The practice song and clips are the tour's own (its memory); the tour
  // engine fills them in when it comes.
  return w;
}

void PreviewApp::effect_editor_modal_body(toolkit::Ui& ui, std::vector<runtime::PipelineCommand>&) {
  auto& memory = ui.memory();
  memory.insert(toolkit::Id::of(modal_keys::kShownThisPass), true);
  auto& cards = memory.get_or_insert<std::vector<AnnouncedDialog>>(toolkit::Id::of(modal_keys::kCardsThisPass));
  cards.push_back(AnnouncedDialog{std::nullopt, toolkit::Id::of("edit_effect_modal")});
  // The effect graph editor inside the card comes with the FX graph editor.
}

}  // namespace quorvexia::app
