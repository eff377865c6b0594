// The timeline's tempo map: which straight-line beat grid rules at a frame of
// the timeline. Three sources feed it, strongest first: the analysed song
// grids of the audio clips where they play, the user's tempo points, and the
// timeline's start tempo. A grid is a value: rebuilt, never patched.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/show/audio_track.hpp"
#include "engine/show/timeline.hpp"

namespace quorvexia::sync {

// Where a grid comes from: the start tempo, an audio clip's song grid (by
// audio clip id) or a tempo point (by point id).
struct GridSource {
  enum class Kind : std::uint8_t { Start = 0, Song = 1, TempoPoint = 2 };
  Kind kind = Kind::Start;
  std::uint64_t id = 0;

  friend bool operator==(const GridSource&, const GridSource&) = default;
};

// The grid in force somewhere: beat(t) = bpm × (t − zero_seconds) ÷ 60 on
// its line, numbered from beat_offset (whole bars keeping the numbers at a
// clip's or the timeline's start non-negative).
struct LocalGrid {
  GridSource source;
  double bpm = 120.0;
  double zero_seconds = 0.0;
  double beat_offset = 0.0;

  double beat_at(double seconds) const { return bpm * (seconds - zero_seconds) / 60.0 + beat_offset; }
  friend bool operator==(const LocalGrid&, const LocalGrid&) = default;
};

// A stretch [start_frame, end_frame) of the timeline with one grid; the
// owner frames are the audio clip's for a song region, else its own.
struct GridRegion {
  LocalGrid grid;
  double start_frame = 0.0;
  double end_frame = 0.0;
  double owner_start_frame = 0.0;
  double owner_end_frame = 0.0;

  bool contains(double x) const { return start_frame <= x && x < end_frame; }
};

// The regions an audio clip's song grid rules on the timeline; none without
// a usable grid.
std::vector<GridRegion> song_regions(const engine::AudioClip& clip, double fps);

class TimelineBeatGrid {
 public:
  // The audio clips' song grids over the start tempo, no tempo points.
  TimelineBeatGrid(const std::vector<engine::AudioClip>& clips, double fps, double start_bpm);
  // The grid with these points in place of its own: tempos that are not
  // positive and finite dropped, one point per frame (the lowest id).
  TimelineBeatGrid with_tempo_points(std::vector<engine::TempoPoint> points) &&;

  LocalGrid grid_at_frame(double frame) const;
  LocalGrid grid_at_seconds(double seconds) const { return grid_at_frame(seconds * fps_ + 1e-6); }

 private:
  TimelineBeatGrid() = default;
  void build();

  LocalGrid base_;
  std::optional<LocalGrid> lead_;  // the earliest song's grid, before every song
  std::vector<GridRegion> song_regions_;
  std::vector<engine::TempoPoint> tempo_points_;
  std::vector<GridRegion> tempo_regions_;
  double fps_ = 30.0;
};

}  // namespace quorvexia::sync
