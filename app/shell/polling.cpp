// Background results: worker answers and the reports the show thread
// publishes, each turned into at most one toast or reaction.

#include <cmath>

#include "app/shell/preview_app.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "engine/util/log.hpp"
#include "runtime/pipeline/state/state.hpp"
#include "telemetry/analytics.hpp"

namespace quorvexia::app {

namespace {

const engine::log::Logger& recording_logger() {
  static const auto& l = engine::log::get("quorvexia::recording_manager");
  return l;
}

constexpr auto kSyncToast = std::chrono::seconds(6);
constexpr auto kPlainToast = std::chrono::milliseconds(1400);
constexpr auto kOutputToast = std::chrono::milliseconds(3200);

std::string_view feedback_result_name(FeedbackResult::Kind kind) {
  switch (kind) {
    case FeedbackResult::Kind::Success: return "success";
    case FeedbackResult::Kind::RateLimited: return "rate_limited";
    case FeedbackResult::Kind::ValidationError: return "validation_error";
    case FeedbackResult::Kind::NetworkError: return "network_error";
  }
  return "network_error";
}

}  // namespace

std::string tempo_label(double bpm) {
  if (std::abs(bpm - std::round(bpm)) < 0.005) return fmt::format("{:.0f} BPM", std::round(bpm));
  return fmt::format("{:.2f} BPM", bpm);
}

void PreviewApp::show_toast(std::string message, toolkit::Duration duration,
                            std::optional<std::variant<ActionToast::Undo, ActionToast::UseBeatGrid>> action,
                            bool emphasised) {
  undo_toast = ActionToast{std::move(message), now(), duration, std::move(action), emphasised};
}

void PreviewApp::poll_async_results(toolkit::Ui& ui, const runtime::PipelineState& state) {
  // 1.
  agreement->poll();
  // 2.
  if (auto result = feedback->try_result()) {
    feedback->sending = false;
    telemetry::analytics::capture("feedback_result", {{"result", std::string(feedback_result_name(result->kind))}});
    auto& form = ui_state.feedback;
    switch (result->kind) {
      case FeedbackResult::Kind::Success:
        form.status = FeedbackForm::Status::Submitted;
        break;
      case FeedbackResult::Kind::RateLimited:
        form.status = FeedbackForm::Status::Error;
        form.status_message = "Too many requests. Please try again later.";
        break;
      default:
        form.status = FeedbackForm::Status::Error;
        form.status_message = result->message;
    }
  }
  // 4.
  const bool dragging = ui.drag_in_progress().has_value();
  const std::uint64_t undo_before = clip_edit_sync.seen_undo_count;
  clip_edit_sync.poll_receipts(state, now(), dragging);
  const bool undo_happened = state.undo_steps_applied != undo_before;
  // 5.
  if (undo_happened) {
    ++ui_state.draw_editor_resets;
    if (auto& editor = ui_state.fx_editor; editor && state.output_groups) {
      for (const auto& group : *state.output_groups) {
        if (group.id != editor->output_group_id) continue;
        const auto& effects = group.effect_chain.effects;
        for (std::size_t i = 0; i < effects.size(); ++i) {
          if (effects[i].name != editor->effect_name) continue;
          editor->effect_index = i;
          ++editor->defaults_synced;
        }
      }
    }
  }
  // 6.
  if (state.tempo_adoption) {
    if (state.tempo_adoption->sequence > seen_tempo_sync) {
      show_toast("Synced to " + tempo_label(state.tempo_adoption->bpm), kSyncToast, ActionToast::Undo{}, false);
    }
    seen_tempo_sync = state.tempo_adoption->sequence;
  } else {
    seen_tempo_sync = 0;
  }
  // 7. The show publishes no beat-grid suggestion yet: nothing to show.
  // 8.
  if (undo_happened && state.undo_notice) {
    const bool output_changed = state.undo_notice->output_change != runtime::OutputChange::None;
    show_toast(state.undo_notice->message(), output_changed ? toolkit::Duration(kOutputToast) : toolkit::Duration(kPlainToast),
               std::nullopt, output_changed);
  }
  // 9.
  std::optional<std::size_t> layer_index;
  if (const auto* clip = state.selected_clip(); clip && ui_state.active_layer) {
    for (std::size_t i = 0; i < clip->layers.size(); ++i)
      if (clip->layers[i].id == *ui_state.active_layer) layer_index = i;
  }
  control_learn->active_layer = layer_index;
  // 10.
  poll_recording(ui, state);
}

void PreviewApp::poll_recording(toolkit::Ui&, const runtime::PipelineState& state) {
  const auto& log = state.recording_events;
  std::optional<std::uint64_t> newest;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const runtime::RecordingEvent* event = log.at(i);
    if (!event) continue;
    newest = event->seq;
    if (event->seq <= recording.last_seen_event) continue;
    recording.last_seen_event = event->seq;
    const bool current = event->session_id == recording.counter;
    const auto end_recording = [&] {
      recording.reset_record_state();
      ui_state.record_window_open = true;
      ui_state.record_window_opened_at = now();
    };
    std::string_view trigger;
    if (const auto* written = std::get_if<runtime::RecordingEventKind::FileWritten>(&event->kind.kind)) {
      // A file written: the frames recorded so far; its flags end the recording.
      if (current) {
        recording.frames_high_water = std::max(recording.frames_high_water, written->count);
        if (written->flags != 0) end_recording();
      }
      trigger = "recording_completed";
    } else if (const auto* status = std::get_if<runtime::RecordingEventKind::Status>(&event->kind.kind)) {
      // A loop recording's end; code 1: stopped by itself on a perfect loop.
      const bool automatic = status->code == 1;
      if (current) {
        if (automatic) recording_logger().info("Loop recording auto-stopped (perfect loop detected)");
        end_recording();
      }
      trigger = automatic ? "loop_auto" : "loop_manual";
    } else if (const auto* failed = std::get_if<runtime::RecordingEventKind::Failed>(&event->kind.kind)) {
      recording.last_error = failed->message;
      if (current || !recording.recording) end_recording();
      show_toast(failed->message, kPlainToast, std::nullopt, false);
      trigger = "recording_failed";
    }
    telemetry::analytics::capture("recording_finished", {{"trigger", std::string(trigger)}});
  }
  // The show retires the events up to here; the mark never goes back.
  if (newest && *newest > recording.acknowledged) {
    recording.acknowledged = *newest;
    pipeline->acknowledge_recording_events(*newest);
  }
}

}  // namespace quorvexia::app
