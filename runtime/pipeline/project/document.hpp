// Parts of the open project that the show thread keeps as plain records:
// the timeline's settings (its lists are the pipeline's) and the document
// values the show does not use itself (custom colours, beam view, the
// column count and the master DMX patch).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/project/dmx_patch.hpp"
#include "engine/project/project_file.hpp"
#include "engine/show/beam_view.hpp"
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

struct ProjectDocument {
  std::optional<std::vector<engine::project::Rgb8>> custom_colors;
  std::optional<engine::BeamViewConfig> beam_view;
  engine::MaxColumns max_columns;
  engine::project::MasterDmxPatch master_dmx_patch;

  friend bool operator==(const ProjectDocument&, const ProjectDocument&) = default;
};

}  // namespace quorvexia::runtime
