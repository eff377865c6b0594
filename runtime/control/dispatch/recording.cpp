// The recording requests and the recording state read.

#include "runtime/control/dispatch/recording.hpp"

#include <algorithm>
#include <cmath>

#include "engine/json/writer.hpp"
#include "runtime/pipeline/command/recording_command.hpp"
#include "runtime/pipeline/command/tokens.hpp"

namespace quorvexia::runtime {

namespace {

namespace json = engine::json;

constexpr std::uint32_t kMaxRecordingDimension = 8192;

ControlError recording_refusal(std::string message) {
  return ControlError{ErrorCode::BadRequest, std::move(message)};
}

// A 100,000-pixel-wide video asks the writers for tens of gigabytes, and a
// NaN width or stop time breaks them: such options never leave the request.
std::expected<void, ControlError> check_recording_options(std::uint32_t width, std::uint32_t height,
                                                          std::initializer_list<double> floats) {
  if (width < 1 || width > kMaxRecordingDimension || height < 1 || height > kMaxRecordingDimension) {
    return std::unexpected(recording_refusal("video dimensions must be in 1..=8192"));
  }
  if (!std::all_of(floats.begin(), floats.end(), [](double v) { return std::isfinite(v); })) {
    return std::unexpected(recording_refusal("recording options must be finite numbers"));
  }
  return {};
}

// The clip recorded: the named one, else the selected one; and nothing
// recording yet (as far as the published state shows).
std::expected<const engine::clip::Clip*, ControlError> recordable_clip(const ControlContext& context,
                                                                      std::optional<std::uint64_t> clip_id) {
  const engine::clip::Clip* clip = nullptr;
  if (clip_id) {
    auto found = context.require_clip(*clip_id);
    if (!found) return std::unexpected(std::move(found.error()));
    clip = *found;
  } else {
    clip = context.state.selected_clip();
    if (!clip) {
      return std::unexpected(ControlError{ErrorCode::ClipNotFound, "no clip specified and no clip selected"});
    }
  }
  if (context.state.recording_in_progress) {
    return std::unexpected(ControlError{ErrorCode::RecordingInProgress, "recording is already in progress"});
  }
  return clip;
}

PipelineCommand session_command(RecordingCommand::Variant command, std::uint64_t session) {
  return PipelineCommand(
      PipelineCommand::RecordingSession{make_box<RecordingCommand>(RecordingCommand{std::move(command)}), session});
}

json::Value path_list(const std::vector<std::string>& paths) {
  json::Array out;
  out.reserve(paths.size());
  for (const auto& p : paths) out.emplace_back(p);
  return json::Value(std::move(out));
}

ControlError session_failure(const std::string& message) { return ControlError{ErrorCode::ServerBusy, message}; }

bool session_started(const PipelineState& state, std::uint64_t session) {
  if (!state.recording_sessions) return false;
  return std::any_of(state.recording_sessions->begin(), state.recording_sessions->end(),
                     [&](const RecordingSessionState& s) { return s.id == session && s.started; });
}

bool session_active(const PipelineState& state, std::uint64_t session) {
  if (!state.recording_sessions) return false;
  return std::any_of(state.recording_sessions->begin(), state.recording_sessions->end(),
                     [&](const RecordingSessionState& s) { return s.id == session; });
}

struct StartPoller {
  CaptureMode mode = CaptureMode::Video;
  std::uint64_t session = 0;
  std::uint64_t clip_id = 0;

  PollAnswer operator()(const PipelineState& state) const {
    const SessionOutcome outcome = SessionOutcome::of(state, session);
    if (outcome.error) return poll::Failed{session_failure(*outcome.error)};
    if (!session_started(state, session) && !outcome.finished) return poll::NotYet{};
    return poll::Settled{sorted_object({{"format", json::Value(std::string(name(mode)))},
                                        {"clip_id", json::Value(clip_id)},
                                        {"recording", json::Value(!outcome.finished)}})};
  }
};

struct StillPoller {
  std::uint64_t session = 0;

  PollAnswer operator()(const PipelineState& state) const {
    const SessionOutcome outcome = SessionOutcome::of(state, session);
    if (outcome.error) return poll::Failed{session_failure(*outcome.error)};
    if (!outcome.finished) return poll::NotYet{};
    return poll::Settled{sorted_object({{"files", path_list(outcome.files)}})};
  }
};

struct StopPoller {
  std::vector<std::uint64_t> sessions;
  bool first = true;

  PollAnswer operator()(const PipelineState& state) {
    if (first) {
      first = false;
      // Sessions that the stop itself sent into finishing.
      if (state.recording_sessions) {
        for (const auto& s : *state.recording_sessions) {
          if (s.finalizing && std::find(sessions.begin(), sessions.end(), s.id) == sessions.end()) {
            sessions.push_back(s.id);
          }
        }
      }
    }
    std::vector<SessionOutcome> outcomes;
    outcomes.reserve(sessions.size());
    for (std::uint64_t id : sessions) outcomes.push_back(SessionOutcome::of(state, id));
    for (const auto& o : outcomes) {
      if (o.error) return poll::Failed{session_failure(*o.error)};
    }
    for (std::size_t i = 0; i < sessions.size(); ++i) {
      if (!outcomes[i].finished || session_active(state, sessions[i])) return poll::NotYet{};
    }
    if (sessions.empty() && state.recording_in_progress) return poll::NotYet{};
    std::vector<std::string> files;
    std::uint64_t dropped = 0;
    for (auto& o : outcomes) {
      files.insert(files.end(), std::make_move_iterator(o.files.begin()), std::make_move_iterator(o.files.end()));
      dropped += o.dropped_frames;
    }
    return poll::Settled{sorted_object({{"files", path_list(files)}, {"dropped_frames", json::Value(dropped)}})};
  }
};

}  // namespace

SessionOutcome SessionOutcome::of(const PipelineState& state, std::uint64_t session_id) {
  SessionOutcome out;
  state.recording_events.for_each([&](const RecordingEvent& e) {
    if (e.session_id != session_id) return;
    if (const auto* saved = std::get_if<RecordingEventKind::FileWritten>(&e.kind.kind)) {
      out.files.push_back(json::replace_invalid_utf8(saved->path));
      out.dropped_frames += saved->count;
      out.finished = true;
    } else if (const auto* failed = std::get_if<RecordingEventKind::Failed>(&e.kind.kind)) {
      if (!out.error) out.error = failed->message;
    }
  });
  return out;
}

MutationResult StartRecordingMutation::apply(const ControlContext& context) && {
  if (auto ok = check_recording_options(width, height,
                                        {line_width, afterglow, afterglow_blur, glow, timed_stop_seconds.value_or(0.0)});
      !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  if (timed_stop_seconds && *timed_stop_seconds < 0.0) {
    return std::unexpected(recording_refusal("timed_stop_seconds must not be negative"));
  }
  if (aiff_sample_rate == 0) return std::unexpected(recording_refusal("aiff_sample_rate must be positive"));
  auto clip = recordable_clip(context, clip_id);
  if (!clip) return std::unexpected(std::move(clip.error()));
  const std::uint64_t id = (*clip)->id;
  const std::uint64_t column = (*clip)->column;
  const RecordingCommand::RenderLook look{line_width,        afterglow,        afterglow_blur, glow,
                                          laser_limitations, velocity_dimming, transparent_bg};
  const auto aiff = static_cast<std::uint8_t>(aiff_channels);

  RecordingCommand::Variant command = RecordingCommand::Stop{};
  if (timed_stop_seconds || perfect_loop) {
    command = RecordingCommand::StartLoop{id,
                                          column,
                                          byte(format),
                                          byte(image_format),
                                          image_single_file,
                                          byte(ilda_format),
                                          ilda_include_palette,
                                          aiff,
                                          aiff_sample_rate,
                                          aiff_scene_markers,
                                          width,
                                          height,
                                          byte(codec),
                                          perfect_loop,
                                          timed_stop_seconds,
                                          capture_fps,
                                          look,
                                          std::string()};
  } else {
    switch (format) {
      case CaptureMode::Ilda:
        command = RecordingCommand::StartIlda{id, column, byte(ilda_format), ilda_include_palette, capture_fps,
                                              std::string()};
        break;
      case CaptureMode::Aiff:
        command = RecordingCommand::StartAiff{id, column, aiff, aiff_sample_rate, aiff_scene_markers, std::string()};
        break;
      case CaptureMode::Svg:
        if (image_format == ImageFormat::Png) {
          command = RecordingCommand::StartPng{id, column, width, height, look, capture_fps, image_single_file,
                                               std::string()};
        } else {
          command = RecordingCommand::StartSvg{id,     column,      line_width,        width,
                                               height, capture_fps, image_single_file, std::string()};
        }
        break;
      case CaptureMode::Video:
        command = RecordingCommand::StartVideo{id, column, width, height, byte(codec), look, std::string()};
        break;
    }
  }
  const std::uint64_t session = next_external_recording_session_id();
  return MutationOutcome(outcome::Poll{session_command(std::move(command), session), StartPoller{format, session, id}});
}

MutationResult CaptureStillMutation::apply(const ControlContext& context) && {
  if (auto ok = check_recording_options(width, height, {line_width, afterglow, afterglow_blur, glow}); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  auto clip = recordable_clip(context, clip_id);
  if (!clip) return std::unexpected(std::move(clip.error()));
  const std::uint64_t id = (*clip)->id;
  const std::uint64_t column = (*clip)->column;
  RecordingCommand::Variant command = RecordingCommand::Stop{};
  if (format == ImageFormat::Png) {
    command = RecordingCommand::CaptureStillPng{
        id,   column,
        width, height,
        RecordingCommand::RenderLook{line_width, afterglow, afterglow_blur, glow, laser_limitations, velocity_dimming,
                                     transparent_bg},
        std::string()};
  } else {
    command = RecordingCommand::CaptureStillSvg{id, column, line_width, width, height, std::string()};
  }
  const std::uint64_t session = next_external_recording_session_id();
  return MutationOutcome(outcome::Poll{session_command(std::move(command), session), StillPoller{session}});
}

MutationResult StopRecordingMutation::apply(const ControlContext& context) && {
  std::vector<std::uint64_t> sessions;
  if (context.state.recording_sessions) {
    for (const auto& s : *context.state.recording_sessions) sessions.push_back(s.id);
  }
  return MutationOutcome(outcome::Poll{
      PipelineCommand::control(ControlCommand(ControlCommand::Recording{
          make_box<RecordingCommand>(RecordingCommand{RecordingCommand::Stop{}})})),
      StopPoller{std::move(sessions)}});
}

MutationResult GetRecordingStateMutation::apply(const ControlContext& context) && {
  const PipelineState& state = context.state;
  json::Array sessions;
  if (state.recording_sessions) {
    for (const auto& s : *state.recording_sessions) {
      sessions.push_back(sorted_object({{"id", json::Value(s.id)},
                                        {"started", json::Value(s.started)},
                                        {"finalizing", json::Value(s.finalizing)},
                                        {"captured_frames", json::Value(s.captured_frames)},
                                        {"dropped_frames", json::Value(s.dropped_frames)}}));
    }
  }
  std::vector<std::string> files;
  if (state.recorded_files) {
    for (const auto& f : *state.recorded_files) files.push_back(json::replace_invalid_utf8(f));
  }
  return MutationOutcome(outcome::Immediate{
      sorted_object({{"is_recording", json::Value(state.recording_in_progress)},
                     {"files", path_list(files)},
                     {"sessions", json::Value(std::move(sessions))}})});
}

}  // namespace quorvexia::runtime
