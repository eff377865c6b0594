// The timeline's plain settings as the show thread keeps and publishes them
// (its lists are the pipeline's), and the notice of a tempo taken over from
// the timeline: records only, for the published state.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/show/tempo.hpp"
#include "engine/show/timecode.hpp"

namespace quorvexia::runtime {

// The timeline's plain settings (its parts are the pipeline's lists).
struct TimelineSettings {
  double start_bpm = 120.0;
  float frames_per_pixel = 1.0f;
  bool use_bpm_grid = false;
  bool snap_enabled = true;
  bool loop_enabled = false;
  bool lock_clip_playback = false;
  std::uint64_t default_duration_frames = 600;
  std::uint64_t default_fade_in_frames = 0;
  std::uint64_t default_fade_out_frames = 0;
  engine::FrameRate frame_rate = engine::FrameRate::Fps30NonDrop;
  engine::TimecodeSource source = engine::TimecodeSource::Internal;
  std::optional<std::uint64_t> end_frame;
  float audio_volume = 1.0f;
  bool audio_muted = false;

  friend bool operator==(const TimelineSettings&, const TimelineSettings&) = default;
};

// Published when the timeline's tempo was taken over as the show's.
struct TempoAdoptionNotice {
  std::uint64_t sequence = 0;
  double bpm = 120.0;
  bool use_bpm_grid_newly_on = false;
  std::optional<engine::BpmSource> previous_source;
};

}  // namespace quorvexia::runtime
