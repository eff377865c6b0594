// The per-frame update: one snapshot of the show per frame, the services in
// their fixed order, the close decisions, persistence and the frame's own
// timing.

#include "app/shell/preview_app.hpp"

#include <imgui.h>

#include <cmath>
#include <system_error>

#include "app/handoff/single_instance.hpp"
#include "app/headless/headless.hpp"
#include "app/persistence/control_sync.hpp"
#include "app/ui/preview_input.hpp"
#include "app/ui/preview_worker.hpp"
#include "app/ui/render/afterglow.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "engine/util/log.hpp"
#include "runtime/dac/arming_gate.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/startup/startup_trace.hpp"

namespace quorvexia::app {

namespace {

const engine::log::Logger& frame_logger() {
  static const auto& l = engine::log::get("quorvexia::app");
  return l;
}

// The clip deck's rectangle, stored by the deck when it is drawn.
constexpr std::string_view kClipDeckRect = "quorvexia_clip_deck_rect";
// Whether the node-graph editor took the Tab key in this frame.
constexpr std::string_view kNodeGraphTabClaimedKey = "node_graph_tab_claimed";

bool lasers_armed(const runtime::PipelineState& state) {
  if (state.any_armed) return true;
  if (!state.dac_arming) return false;
  for (const auto& dac : *state.dac_arming)
    if (dac.armed) return true;
  return false;
}

bool snapshot_unsaved(const runtime::PipelineState& state) {
  return state.project.project_revision != state.project.saved_revision;
}

std::string with_unit(double micros) { return fmt::format("{:.1f}ms", micros / 1000.0); }

}  // namespace

void PreviewApp::update(toolkit::Ui& ui) {
  auto& memory = ui.memory();
  // 1.
  memory.insert(toolkit::Id::of(modal_keys::kShownPreviousPass),
                memory.take<bool>(toolkit::Id::of(modal_keys::kShownThisPass)).value_or(false));
  memory.insert(toolkit::Id::of(modal_keys::kCardsPreviousPass),
                memory.take<std::vector<AnnouncedDialog>>(toolkit::Id::of(modal_keys::kCardsThisPass)).value_or(
                    std::vector<AnnouncedDialog>{}));
  // 2.
  (void)active_gesture_token(ui);
  // 3, 4.
  const toolkit::TimePoint frame_start = now();
  runtime::startup_trace::mark_first_frame();
  // 5.
  if (!theme_applied) {
    ui::theme::install(ui::theme::ThemeColors::dark(), ui.imgui());
    theme_applied = true;
  }
  // 6. Its absence tells the next launch that this one reached a frame.
  if (!graphics_marker_cleared) {
    if (seams.data_dir) {
      std::error_code ignored;
      std::filesystem::remove(*seams.data_dir / kMarkerFile, ignored);
    }
    graphics_marker_cleared = true;
  }
  // 7.
  ImGui::GetStyle().AntiAliasedLines = true;
  ImGui::GetStyle().AntiAliasedFill = true;
  // 8.
  if (auto_close_at) {
    if (frame_start >= *auto_close_at) {
      ui.viewport().close = true;
      return;
    }
    ui.request_repaint_after(*auto_close_at - frame_start);
  }
  // 9.
  bool close_requested = false;
  for (const auto& event : ui.input().events())
    if (std::holds_alternative<toolkit::CloseRequested>(event)) close_requested = true;
  if (!close_requested && !project_manager.discard_approved) close_approved = false;
  // 10. The frame's one snapshot.
  const runtime::PipelineState state = pipeline->poll_state();
  // 11.
  preview_worker->poll();
  // 12.
  project_manager.intake(state);
  // 14.
  if (decide_close(ui, state, close_requested)) return;
  // 15.
  poll_web_api(ui, state);
  // 16.
  if (auto files = handoff::take_pending(); !files.empty()) handle_opened_files(files, "Linux");
  // 17.
  std::vector<std::filesystem::path> dropped;
  for (const auto& event : ui.input().events())
    if (const auto* drop = std::get_if<toolkit::FilesDropped>(&event))
      for (const auto& path : drop->paths) dropped.emplace_back(path);
  if (!dropped.empty()) handle_opened_files(dropped, "window drop");
  // 18.
  poll_async_results(ui, state);
  // 19.
  sync_active_area_with_workspace_tab(ui, ui_state.workspace_tab);
  if (ui_state.modal) {
    active_area::set(ui, ActiveArea::Workspace);
  } else if (!prefs->prefs().show_clip_deck) {
    bool pressed = false;
    for (int b = 0; b < toolkit::kPointerButtons; ++b)
      pressed = pressed || ui.pointer_pressed(static_cast<toolkit::PointerButton>(b));
    if (pressed || active_area::get(ui) == ActiveArea::ClipDeck) active_area::set(ui, ActiveArea::Workspace);
  } else if (const auto* deck = memory.peek<toolkit::Rect>(toolkit::Id::of(kClipDeckRect))) {
    active_area::set_on_click_in(ui, *deck, ActiveArea::ClipDeck);
  }
  // 20. Tab moves the focus inside the node-graph editor, unless a text
  // field has it.
  bool tab_claimed = false;
  if (active_area::get(ui) == ActiveArea::NodeGraph && ui.focused().none()) {
    tab_claimed = ui.input().take_key(toolkit::Key::Tab);
    if (tab_claimed) views().node_graph_tab(ui);
  }
  memory.insert(toolkit::Id::of(kNodeGraphTabClaimedKey), tab_claimed);
  // 21.
  views().keyboard_shortcuts(*this, ui, state, view_commands);
  send_view_commands();
  // 22.
  control::poll_learn(*control_learn, state, *pipeline);
  // 23.
  views().automation_overlay(ui, state);
  // 24.
  agreement_prompt = agreement->acceptance_required() ? std::optional(agreement->current_version()) : std::nullopt;
  // 25.
  views().modals(*this, ui, state, view_commands);
  send_view_commands();
  // 26.
  if (ui_state.palette_open) views().palette_window(*this, ui, state, ui_state.palette_open);
  // 27. Thumbnails are drawn into the cache by the clip deck's views.
  while (thumbnails->try_receive()) {
  }
  // 28-30. The mapping lists the learn windows changed go to the show.
  if (control_learn->midi_learn.enabled) send_learn_changes(views().midi_learn_window(*this, ui, state));
  if (control_learn->osc_learn.enabled) send_learn_changes(views().osc_learn_window(*this, ui, state));
  // 31. The frame that ends the loop-fix notice comes on time.
  if (recording.stop_after_loop) views().loop_analysis(*this, state);
  if (const auto& notice = recording.loop_fix_notice) {
    const toolkit::Duration age = frame_start - notice->set_at;
    ui.request_repaint_after(age >= RecordingManager::kLoopFixNoticeLife
                                 ? toolkit::Duration::zero()
                                 : toolkit::Duration(RecordingManager::kLoopFixNoticeLife) - age);
  }
  // 32.
  if (ui_state.record_window_open) {
    views().record_window(*this, ui, state, view_commands);
    send_view_commands();
  }
  // 33.
  const bool beam_view = beam_view_visible();
  if (beam_view && preview_worker->latest()) views().beam_view_input(*preview_worker->latest());
  // 34. Made once for the life of the renderer; a failure is logged once
  // and the previews draw without the afterglow.
  if (seams.gpu_resources) (void)ui::render::ensure_afterglow_resources(*seams.gpu_resources);
  // 35.
  views().video_texture(ui, state);
  // 36.
  persist(state);
  // 37. The squares laid out in the previous frame size the next build;
  // a full input queue drops it, and the next frame offers another.
  if (beam_view) {
    views().beam_view_window(*this, ui, state, view_commands);
    send_view_commands();
  }
  show_output_previews(ui);
  const auto& preview_prefs = prefs->prefs().preview;
  preview_worker->submit(ui::make_preview_input(
      state, state.selected_clip_id, ui::read_preview_sizes(memory),
      ui::MainPreviewSettings{preview_prefs.line_width, preview_prefs.laser_limitations,
                              preview_prefs.velocity_dimming},
      std::move(preview_window_sizes), beam_view ? std::optional<ui::BeamViewInput>(ui::BeamViewInput{}) : std::nullopt));
  preview_window_sizes.clear();
  // 38.
  const toolkit::TimePoint panels_start = now();
  ui_state.beam_view_inline = false;
  render_panels(ui, state);
  const toolkit::Duration panels = now() - panels_start;
  // 39.
  draw_undo_toast(ui);
  // 40. A press outside the output-group panel ends the group's focus.
  if (state.focused_output_group) {
    const auto* panel = memory.peek<toolkit::Rect>(toolkit::Id::of(kOutputGroupPanelRectKey));
    bool outside = false;
    for (int b = 0; b < toolkit::kPointerButtons; ++b) {
      const auto button = static_cast<toolkit::PointerButton>(b);
      if (ui.pointer_pressed(button) && (!panel || !panel->contains(ui.press_position(button)))) outside = true;
    }
    if (outside) {
      pipeline->send(runtime::PipelineCommand{runtime::PipelineCommand::OutputGroup{
          runtime::OutputGroupCommand{runtime::OutputGroupCommand::SetFocusedOutputGroup{std::nullopt}}}});
    }
  }
  // 41. A drag of clips ends with the primary button's release, wherever
  // the pointer is.
  if (ui.pointer_released(toolkit::PointerButton::Primary)) {
    if (auto* drag = memory.get<ClipColumnsDrag>(toolkit::Id::of(kClipColumnsDragKey)); drag && !drag->empty())
      *drag = ClipColumnsDrag{};
  }
  // 42.
  const toolkit::Duration total = now() - frame_start;
  const auto micros = [](toolkit::Duration d) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(d);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d - s);
    return (static_cast<double>(s.count()) + static_cast<double>(ns.count()) / 1e9) * 1e6;
  };
  last_frame_us = {micros(total), micros(panels)};
  if (std::chrono::duration_cast<std::chrono::milliseconds>(total).count() > kSlowFrameMs) {
    frame_logger().warn("[UI PERF] update() total {} (render_panels: {})", with_unit(last_frame_us[0]),
                  with_unit(last_frame_us[1]));
  }
}

bool PreviewApp::decide_close(toolkit::Ui& ui, const runtime::PipelineState& state, bool close_requested) {
  const bool armed = lasers_armed(state);
  const auto still_unsaved = [&] {
    return project_manager.unsaved || snapshot_unsaved(state) ||
           project_edits_sent > project_manager.edits_at_last_save;
  };
  const bool unsaved = still_unsaved();
  if (project_manager.discard_approved) {
    if (!armed || close_approved) {
      ui.viewport().close = true;
      return true;
    }
    armed_quit_prompt = true;
    return false;
  }
  if (close_requested && unsaved) {
    ui.viewport().cancel_close = true;
    if (still_unsaved()) {
      project_manager.ask_unsaved(PendingProjectStep::Quit);
    } else {
      project_manager.discard_approved = true;
    }
    return false;
  }
  if (close_requested && armed) {
    ui.viewport().cancel_close = true;
    if (!close_approved) armed_quit_prompt = true;
  }
  return false;
}

void PreviewApp::answer_armed_quit(bool quit) {
  armed_quit_prompt = false;
  close_approved = true;
  if (quit) project_manager.discard_approved = true;
}

void PreviewApp::persist(const runtime::PipelineState& state) {
  if (const auto& accepted = agreement->accepted_version();
      agreement->accepted() && accepted && accepted != prefs->prefs().accepted_agreement_version) {
    prefs->set_accepted_agreement_version(accepted);
  }
  if (pipeline->state_received()) {
    headless::persist_state(state, *persistence, configs, *prefs, *control_learn);
  } else if (prefs->dirty()) {
    prefs->store_into(configs);
    configs.save_all_dirty();
  }
}

void PreviewApp::send_view_commands() {
  for (auto& command : view_commands) pipeline->send(std::move(command));
  view_commands.clear();
}

void PreviewApp::send_learn_changes(std::vector<ControlLearnCommand> changes) {
  for (auto& change : changes) {
    if (auto* midi = std::get_if<runtime::MidiMappingPairs>(&change)) {
      pipeline->send(runtime::PipelineCommand::control(runtime::ControlCommand{runtime::ControlCommand::SetMidiMappings{
          runtime::make_box<runtime::MidiMappingList>(runtime::MidiMappingList{std::move(*midi)})}}));
    } else {
      pipeline->send(runtime::PipelineCommand::control(runtime::ControlCommand{runtime::ControlCommand::SetOscMappings{
          runtime::make_box<runtime::OscMappingSet>(
              runtime::OscMappingSet{std::move(std::get<std::vector<runtime::OscMapping>>(change))})}}));
    }
  }
}

void PreviewApp::handle_opened_files(const std::vector<std::filesystem::path>& files, std::string_view origin) {
  frame_logger().info("{} file(s) handed to the window ({})", files.size(), origin);
  views().open_files(*this, files, origin);
}

}  // namespace quorvexia::app
