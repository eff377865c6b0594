// Recording commands on the show thread: starts with their frame-rate
// override and admission outcome, loop recordings, stills captured or
// deferred until the clip has a frame, and the frame rate given back once
// nothing captures any more.
#include <variant>

#include "engine/clip/model/clip.hpp"
#include "engine/util/log.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/clips/health.hpp"
#include "runtime/pipeline/command/recording_formats.hpp"
#include "runtime/pipeline/command/tokens.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/recording/control.hpp"
#include "runtime/pipeline/recording/logs.hpp"
#include "runtime/pipeline/recording/naming.hpp"
#include "runtime/pipeline/recording/recorders.hpp"

namespace quorvexia::runtime {

namespace {

using recording::AdmissionOutcome;
using recording::RecordingSinks;

const engine::log::Logger& control_log() {
  static const engine::log::Logger& l =
      engine::log::get("quorvexia_runtime::pipeline::handlers::control_recording");
  return l;
}
const engine::log::Logger& pipeline_lifecycle_log() {
  static const engine::log::Logger& l = engine::log::get("quorvexia_runtime::pipeline::lifecycle");
  return l;
}

std::string optional_text(const std::optional<double>& value) {
  return value ? fmt::format("Some({})", *value) : std::string("None");
}

bool clip_exists(const Pipeline& p, std::uint64_t clip_id, std::string_view what) {
  if (p.find_clip(clip_id) != nullptr) return true;
  control_log().warn("Cannot start {} recording: clip {} not found", what, clip_id);
  return false;
}

void start_loop(Pipeline& p, const RecordingCommand::StartLoop& c) {
  RecordingSinks& r = p.recording;
  const engine::clip::Clip* clip = p.find_clip(c.clip_id);
  if (clip == nullptr) {
    control_log().warn("Cannot start loop recording: clip {} not found", c.clip_id);
    return;
  }
  recording::LoopAnalysis analysis;
  if (c.perfect_loop_enabled) {
    const auto durations = clip_layer_file_frame_durations(p.clip_handlers, *clip, p.frame_rate);
    analysis = p.services.recorders->analyze_clip(*clip, durations, p.speed_multiplier);
    control_log().info("  Loop analysis: beats={}, seconds={}, warnings={}", optional_text(analysis.beats),
                       optional_text(analysis.seconds), analysis.warnings);
  }
  const double start_beats = p.total_beats;
  const bool image_or_ilda = c.capture_mode == byte(CaptureMode::Ilda) || c.capture_mode == byte(CaptureMode::Svg);
  if (image_or_ilda) p.override_fps_for_recording(c.capture_fps);
  const auto now = p.clock().now();
  if (auto handler = p.clip_handlers.find(c.clip_id); handler != p.clip_handlers.end()) {
    handler->second->reset_for_loop_recording(::quorvexia::dac::to_seconds(now - p.clock_origin));
  }
  recording::recording_log().info(
      "Starting loop recording for clip {} (column {}), beats={}, seconds={}, timed_stop={}", c.clip_id,
      c.column, optional_text(analysis.beats), optional_text(analysis.seconds),
      optional_text(c.timed_stop_seconds));
  r.loop_session = p.current_session;
  r.loop_recording = recording::LoopRecording{analysis.beats, analysis.seconds, c.timed_stop_seconds, now,
                                              start_beats,    c.clip_id};

  const std::size_t before = r.pixel_sinks.size() + r.active_point_workers.size();
  switch (c.capture_mode) {
    case byte(CaptureMode::Video):
      r.start_video(c.clip_id, c.column, c.width, c.height, p.frame_rate, c.look, c.codec, c.project_name);
      break;
    case byte(CaptureMode::Ilda):
      r.start_ilda(c.clip_id, c.column, c.ilda_format, c.ilda_include_palette, c.project_name);
      break;
    case byte(CaptureMode::Aiff):
      r.start_aiff(c.clip_id, c.column, c.aiff_channels, c.aiff_sample_rate, c.aiff_scene_markers,
                   c.project_name);
      break;
    default:
      if (c.image_format == byte(ImageFormat::Png)) {
        if (!c.image_single_file && (c.look.afterglow != 0.0f || c.look.afterglow_blur != 0.0f)) {
          recording::recording_log().warn(
              "PNG sequence recording ignores afterglow ({}) and afterglow_blur ({}); each frame is saved "
              "separately",
              c.look.afterglow, c.look.afterglow_blur);
        }
        r.start_png(c.clip_id, c.column, c.width, c.height, c.look, c.image_single_file, c.project_name);
      } else {
        r.start_svg(c.clip_id, c.column, c.width, c.height, c.image_single_file, c.look.line_width,
                    c.project_name);
      }
      break;
  }
  if (r.pixel_sinks.size() + r.active_point_workers.size() == before) r.loop_recording.reset();
}

}  // namespace

void give_back_recording_frame_rate(Pipeline& p) {
  const auto saved = std::exchange(p.frame_rate_before_recording, std::nullopt);
  if (!saved) return;
  pipeline_lifecycle_log().info("Recording stopped: restoring fps {} -> {}", p.frame_rate, *saved);
  p.frame_rate = *saved;
  p.services.heartbeat->set_frame_period(p.frame_period());
}

void restore_recording_frame_rate(Pipeline& p) {
  if (p.frame_rate_before_recording && !p.recording.any_capturing()) give_back_recording_frame_rate(p);
}

void handle_recording_command(Pipeline& p, RecordingCommand command) {
  RecordingSinks& r = p.recording;
  restore_recording_frame_rate(p);
  if (command.is_stop()) {
    control_log().info("Stopping recording");
    r.stop_active_sinks();
    r.loop_recording.reset();
    give_back_recording_frame_rate(p);
    return;
  }
  const std::size_t before = r.writer_count();
  const bool allocated = p.current_session == 0;
  if (allocated) p.current_session = next_external_recording_session_id();

  std::visit(
      [&](auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, RecordingCommand::StartSvg>) {
          if (!clip_exists(p, c.clip_id, "SVG")) return;
          p.override_fps_for_recording(c.capture_fps);
          r.start_svg(c.clip_id, c.column, c.width, c.height, c.single_file, c.line_width, c.project_name);
        } else if constexpr (std::is_same_v<T, RecordingCommand::StartIlda>) {
          if (!clip_exists(p, c.clip_id, "ILDA")) return;
          p.override_fps_for_recording(c.capture_fps);
          r.start_ilda(c.clip_id, c.column, c.format, c.include_palette, c.project_name);
        } else if constexpr (std::is_same_v<T, RecordingCommand::StartPng>) {
          if (!clip_exists(p, c.clip_id, "PNG")) return;
          p.override_fps_for_recording(c.capture_fps);
          r.start_png(c.clip_id, c.column, c.width, c.height, c.look, c.single_file, c.project_name);
        } else if constexpr (std::is_same_v<T, RecordingCommand::StartAiff>) {
          if (!clip_exists(p, c.clip_id, "AIFF")) return;
          r.start_aiff(c.clip_id, c.column, c.channels, c.sample_rate, c.scene_markers, c.project_name);
        } else if constexpr (std::is_same_v<T, RecordingCommand::StartVideo>) {
          if (!clip_exists(p, c.clip_id, "video")) return;
          r.start_video(c.clip_id, c.column, c.width, c.height, p.frame_rate, c.look, c.codec,
                        c.project_name);
        } else if constexpr (std::is_same_v<T, RecordingCommand::StartLoop>) {
          start_loop(p, c);
        } else if constexpr (std::is_same_v<T, RecordingCommand::CaptureStillSvg> ||
                             std::is_same_v<T, RecordingCommand::CaptureStillPng>) {
          if (p.find_clip(c.clip_id) == nullptr) {
            control_log().warn("Cannot capture still: clip {} not found", c.clip_id);
            return;
          }
          if (p.clip_frames.contains(c.clip_id)) {
            capture_still(p, RecordingCommand{c});
          } else if (auto refused = r.admission_error()) {
            r.push_recording_error(p.current_session, std::nullopt, std::move(*refused));
          } else {
            r.deferred_stills.push_back(
                recording::DeferredStill{RecordingCommand{c}, c.clip_id, p.current_session});
          }
        }
      },
      command.value);

  AdmissionOutcome outcome;
  if (r.writer_count() > before) {
    outcome.kind = AdmissionOutcome::Kind::Admitted;
  } else {
    outcome.kind = AdmissionOutcome::Kind::Refused;
    outcome.code = ErrorCode::ServerBusy;
    const auto& errors = p.recording_queues.writer_failures;
    const auto* newest =
        errors.empty() ? nullptr : std::get_if<RecordingEventKind::Failed>(&errors.back().second.kind);
    outcome.message = newest != nullptr && errors.back().first == p.current_session
                          ? newest->message
                          : std::string("Recording start was rejected");
  }
  r.record_admission(p.current_session, std::move(outcome));
  restore_recording_frame_rate(p);
  if (allocated) p.current_session = 0;
}

void capture_still(Pipeline& p, RecordingCommand command) {
  RecordingSinks& r = p.recording;
  if (auto* svg = std::get_if<RecordingCommand::CaptureStillSvg>(&command.value)) {
    recording::stills_log().info(
        "Capturing still SVG for clip {} (column {}), line_width={}, resolution={}x{}", svg->clip_id,
        svg->column, svg->line_width, svg->width, svg->height);
    const auto frame = p.clip_frames.find(svg->clip_id);
    if (frame == p.clip_frames.end()) return r.reject_still_without_frame(svg->clip_id);
    r.capture_svg_still(*svg, frame->second);
  } else if (auto* png = std::get_if<RecordingCommand::CaptureStillPng>(&command.value)) {
    recording::stills_log().info(
        "Capturing still PNG for clip {} (column {}) at {}x{}, line_width={}, transparent_bg={}",
        png->clip_id, png->column, png->width, png->height, png->look.line_width, png->look.transparent_bg);
    const auto frame = p.clip_frames.find(png->clip_id);
    if (frame == p.clip_frames.end()) return r.reject_still_without_frame(png->clip_id);
    r.capture_png_still(*png, frame->second, recording::local_time_text());
  } else {
    control_log().error("Ignoring non-still command passed to capture_still: RecordingCommand variant {}",
                        command.index());
  }
}

void recording_pass(Pipeline& p, double beats) {
  RecordingSinks& r = p.recording;
  r.feed_point_writers(p.clip_frames);
  r.feed_pixel_writers(p.clip_frames);
  r.drain_rasterizer_results();

  if (!r.deferred_stills.empty()) {
    std::vector<recording::DeferredStill> waiting = std::exchange(r.deferred_stills, {});
    std::vector<recording::DeferredStill> ready;
    for (auto& still : waiting) {
      if (p.clip_frames.contains(still.clip_id) || still.ticks_left < 2) {
        ready.push_back(std::move(still));
      } else {
        --still.ticks_left;
        r.deferred_stills.push_back(std::move(still));
      }
    }
    for (auto& still : ready) {
      p.current_session = still.session;
      capture_still(p, std::move(still.command));
      p.current_session = 0;
    }
  }

  if (r.loop_recording) {
    const recording::LoopRecording& loop = *r.loop_recording;
    const auto handler = p.clip_handlers.find(loop.clip_id);
    const bool envelopes_complete =
        handler == p.clip_handlers.end() || handler->second->all_envelopes_complete();
    const double elapsed = ::quorvexia::dac::to_seconds(p.clock().now() - loop.started);
    bool ended = false;
    if (loop.timed_stop_seconds) {
      ended = elapsed >= *loop.timed_stop_seconds;
    } else if (loop.target_beats || loop.target_seconds) {
      ended = (!loop.target_beats || beats - loop.start_beats >= *loop.target_beats) &&
              (!loop.target_seconds || elapsed >= *loop.target_seconds) && envelopes_complete;
    }
    if (ended) {
      recording::recording_lifecycle_log().info("Loop recording complete: beats={}, elapsed={}s", beats,
                                                elapsed);
      r.loop_recording.reset();
      r.stopping_sessions.emplace_back(r.loop_session, true);
      r.stop_active_sinks();
      give_back_recording_frame_rate(p);
    }
  }

  r.poll_pending_finalizations();
  restore_recording_frame_rate(p);
}

}  // namespace quorvexia::runtime
