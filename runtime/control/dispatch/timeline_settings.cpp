// The playhead skip, the timeline settings request and the settings view.

#include "runtime/control/dispatch/timeline_settings.hpp"

#include <cmath>

#include "engine/json/record.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

namespace {

namespace json = engine::json;
using Unit = TimelineSkipMutation::Unit;

json::Status read_skip_seconds(json::Reader& r, json::Node v, float& out) {
  double d = 0.0;
  if (!v.read_number(d)) return r.fail(v, json::invalid_type(r.describe(v), "f32"));
  out = static_cast<float>(d);
  return {};
}

json::Status read_optional_zoom(json::Reader& r, json::Node v, std::optional<float>& out) {
  out.reset();
  if (v.is_null()) return {};
  float f = 0.0f;
  QV_JSON_TRY(read_skip_seconds(r, v, f));
  out = f;
  return {};
}

struct SkipFrames {
  std::int64_t amount = 0;
};
struct SkipSeconds {
  float amount = 0.0f;
};
const auto kSkipFrames =
    json::record<SkipFrames>("Frames", json::field("amount", &SkipFrames::amount).required()).refuse_unknown();
const auto kSkipSeconds =
    json::record<SkipSeconds>("Seconds",
                              json::field("amount", &SkipSeconds::amount).required().read_with(read_skip_seconds))
        .refuse_unknown();
constexpr std::array<std::string_view, 2> kSkipUnits = {"frames", "seconds"};
const json::EnumSpec kSkipUnitSpec{kSkipUnits};

using S = TimelineSettingsMutation;
const auto kTimelineSettings =
    json::record<S>("TimelineSettingsMutation",
                    json::field("frames_per_pixel", &S::frames_per_pixel).read_with(read_optional_zoom),
                    json::field("use_bpm_grid", &S::use_bpm_grid), json::field("snap_enabled", &S::snap_enabled),
                    json::field("default_duration_frames", &S::default_duration_frames),
                    json::field("end_frame", &S::end_frame),
                    json::field("default_fade_in_frames", &S::default_fade_in_frames),
                    json::field("default_fade_out_frames", &S::default_fade_out_frames),
                    json::field("frame_rate", &S::frame_rate), json::field("timecode_source", &S::timecode_source),
                    json::field("lock_clip_playback", &S::lock_clip_playback))
        .refuse_unknown();

ControlError settings_refusal(std::string message) { return ControlError{ErrorCode::BadRequest, std::move(message)}; }

PipelineCommand timecode_command(TimecodeCommand::Variant command) {
  return PipelineCommand::control(ControlCommand(ControlCommand::Timecode{TimecodeCommand{std::move(command)}}));
}

PipelineCommand timeline_control(TimelineControl::Kind kind, bool flag, std::uint64_t value, float zoom = 1.0f) {
  return PipelineCommand::control(ControlCommand(ControlCommand::Timeline{TimelineControl{kind, flag, value, zoom}}));
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, TimelineSkipMutation& out) {
  std::uint32_t unit = 0;
  json::Node amount;
  if (v.is_array()) {
    if (v.size() != 2) return r.fail(v, json::invalid_length(v.size(), "unit and amount"));
    auto it = v.items().begin();
    const json::Node name = *it;
    amount = *++it;
    json::PathScope at(r, "unit");
    if (!name.is_string()) return r.fail(name, json::invalid_type(r.describe(name), "variant identifier"));
    const auto found = kSkipUnitSpec.lookup(name.string());
    if (!found) return r.fail(name, json::unknown_variant(name.string(), kSkipUnits));
    unit = *found;
  } else {
    QV_JSON_TRY(json::read_internal_tag(r, v, "unit", kSkipUnitSpec, "TimelineSkipMutation", unit));
  }
  out.unit = unit == 0 ? Unit::Frames : Unit::Seconds;
  if (v.is_array()) {
    json::PathScope at(r, "amount");
    if (out.unit == Unit::Frames) return read_json(r, amount, out.frames);
    return read_skip_seconds(r, amount, out.seconds);
  }
  if (out.unit == Unit::Frames) {
    SkipFrames f;
    QV_JSON_TRY(json::detail::read_record_fields(r, v, f, kSkipFrames, "unit"));
    out.frames = f.amount;
  } else {
    SkipSeconds s;
    QV_JSON_TRY(json::detail::read_record_fields(r, v, s, kSkipSeconds, "unit"));
    out.seconds = s.amount;
  }
  return {};
}

json::Status read_json(json::Reader& r, json::Node v, TimelineSettingsMutation& out) {
  if (v.is_array() && v.size() < kTimelineSettings.size) {
    return r.fail(v, json::invalid_length(v.size(), "struct TimelineSettingsMutation with 10 elements"));
  }
  return json::read_record(r, v, out, kTimelineSettings);
}

MutationResult TimelineSkipMutation::apply(const ControlContext& context) && {
  std::vector<PipelineCommand> commands;
  if (unit == Unit::Frames) {
    commands.push_back(timecode_command(TimecodeCommand::SkipFrames{frames}));
  } else {
    const double fps = engine::exact_fps(context.state.timecode_rate);
    if (!std::isfinite(seconds) || std::fabs(static_cast<double>(seconds)) * fps >= 9223372036854775808.0) {
      return std::unexpected(settings_refusal("seconds exceed supported frame range"));
    }
    commands.push_back(timecode_command(TimecodeCommand::SkipSeconds{seconds}));
  }
  return MutationOutcome(outcome::Commands{std::move(commands), Snapshot{snapshot::Empty{}}});
}

MutationResult TimelineSettingsMutation::apply(const ControlContext&) && {
  using K = TimelineControl::Kind;
  if (frames_per_pixel && (!std::isfinite(*frames_per_pixel) || *frames_per_pixel < 0.01f)) {
    return std::unexpected(settings_refusal("invalid frames_per_pixel"));
  }
  if (default_duration_frames && *default_duration_frames == 0) {
    return std::unexpected(settings_refusal("duration must be positive"));
  }
  std::vector<PipelineCommand> commands;
  if (frames_per_pixel) commands.push_back(timeline_control(K::SetFramesPerPixel, false, 0, *frames_per_pixel));
  if (default_duration_frames) {
    commands.push_back(timeline_control(K::SetDefaultDuration, false, *default_duration_frames));
  }
  if (end_frame) commands.push_back(timeline_control(K::SetEndFrame, true, *end_frame));
  if (use_bpm_grid) commands.push_back(timeline_control(K::SetUseBpmGrid, *use_bpm_grid, 0));
  if (snap_enabled) commands.push_back(timeline_control(K::SetSnapEnabled, *snap_enabled, 0));
  if (default_fade_in_frames) commands.push_back(timeline_control(K::SetDefaultFadeIn, false, *default_fade_in_frames));
  if (default_fade_out_frames) {
    commands.push_back(timeline_control(K::SetDefaultFadeOut, false, *default_fade_out_frames));
  }
  if (frame_rate) commands.push_back(timecode_command(TimecodeCommand::SetFrameRate{*frame_rate}));
  if (timecode_source) commands.push_back(timecode_command(TimecodeCommand::SetSource{*timecode_source}));
  if (lock_clip_playback) commands.push_back(timecode_command(TimecodeCommand::SetLockClipPlayback{*lock_clip_playback}));
  return MutationOutcome(outcome::Commands{std::move(commands), Snapshot{snapshot::Empty{}}});
}

json::Value timeline_settings_json(const PipelineState& state) {
  const TimelineSettings& t = state.project.timeline;
  const auto frames = [](std::uint64_t v) { return json::Value(v); };
  return sorted_object({
      {"frames_per_pixel", std::isfinite(t.frames_per_pixel) ? json::Value(static_cast<double>(t.frames_per_pixel))
                                                             : json::Value()},
      {"use_bpm_grid", json::Value(t.use_bpm_grid)},
      {"snap_enabled", json::Value(t.snap_enabled)},
      {"default_duration_frames", frames(t.default_duration_frames)},
      {"end_frame", state.timeline_end_frame ? frames(*state.timeline_end_frame) : json::Value()},
      {"default_fade_in_frames", frames(t.default_fade_in_frames)},
      {"default_fade_out_frames", frames(t.default_fade_out_frames)},
      {"frame_rate", json::Value(std::string(engine::name(state.timecode_rate)))},
      {"timecode_source", json::Value(std::string(engine::name(t.source)))},
      {"lock_clip_playback", json::Value(t.lock_clip_playback)},
  });
}

}  // namespace quorvexia::runtime
