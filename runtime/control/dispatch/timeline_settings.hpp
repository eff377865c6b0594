#pragma once

// The playhead skip, the timeline settings request and the settings view.
// Both requests check their values against the newest published state and
// send timecode and timeline commands; neither has a reply body of its own.
//
// Thread ownership: the host thread; reads only the published state.

#include <cstdint>
#include <optional>

#include "engine/json/fwd.hpp"
#include "engine/show/timecode.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime {

// {"unit": "frames", "amount": integer} or {"unit": "seconds", "amount":
// number}, or ["frames", -48]. Frames go unchanged; seconds must be finite
// and, at the published frame rate, fewer than 2^63 frames.
struct TimelineSkipMutation final : Mutation {
  enum class Unit : std::uint8_t { Frames, Seconds };
  Unit unit = Unit::Frames;
  std::int64_t frames = 0;
  float seconds = 0.0f;
  MutationResult apply(const ControlContext& context) && override;
};
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, TimelineSkipMutation& out);

// Ten optional settings (null or absent: unchanged), or all ten as an array.
// The zoom must be finite and at least 0.01, the default length above 0;
// then one command per given setting, in a fixed order.
struct TimelineSettingsMutation final : Mutation {
  std::optional<float> frames_per_pixel;
  std::optional<bool> use_bpm_grid;
  std::optional<bool> snap_enabled;
  std::optional<std::uint64_t> default_duration_frames;
  std::optional<std::uint64_t> end_frame;
  std::optional<std::uint64_t> default_fade_in_frames;
  std::optional<std::uint64_t> default_fade_out_frames;
  std::optional<engine::FrameRate> frame_rate;
  std::optional<engine::TimecodeSource> timecode_source;
  std::optional<bool> lock_clip_playback;
  MutationResult apply(const ControlContext& context) && override;
};
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, TimelineSettingsMutation& out);

// {"default_duration_frames", "default_fade_in_frames",
// "default_fade_out_frames", "end_frame" (null without one),
// "frame_rate", "frames_per_pixel", "lock_clip_playback", "snap_enabled",
// "timecode_source", "use_bpm_grid"}.
engine::json::Value timeline_settings_json(const PipelineState& state);

}  // namespace quorvexia::runtime
