// The undo form of the timeline: what the show's undo history keeps of the
// timeline before and after an edit, and compares to drop steps that changed
// nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/show/audio_track.hpp"
#include "engine/show/automation.hpp"
#include "engine/show/tempo.hpp"
#include "engine/show/timeline.hpp"

namespace quorvexia::engine {

// The show's last adoption of the timeline's tempo, as far as undo keeps it.
struct TempoAdoptionRecord {
  std::uint64_t sequence = 0;
  std::optional<BpmSource> previous_source;  // the tempo source in force before
  bool enabled_bpm_grid = false;             // the adoption switched the beat grid on

  friend bool operator==(const TempoAdoptionRecord&, const TempoAdoptionRecord&) = default;
};

// A snapshot of the timeline. The timeline's own part is taken by the
// timeline; the audio clips and the tempo adoption are filled in by the show.
// Equality compares every field exactly, floats as numbers: a start tempo
// that is not a number is equal to nothing, itself included.
struct TimelineUndoState {
  std::vector<TimelineClip> clips;
  std::vector<AutomationLane> automation_lanes;
  std::vector<TimelineMarker> markers;
  std::vector<TempoPoint> tempo_points;
  std::vector<AudioClip> audio_clips;
  std::optional<TempoAdoptionRecord> tempo_adoption;
  double start_bpm = 120.0;

  friend bool operator==(const TimelineUndoState&, const TimelineUndoState&) = default;
};

}  // namespace quorvexia::engine
