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

// One constant-grid stretch [start_frame, end_frame) of the timeline.
struct GridSpan {
  LocalGrid grid;
  double start_frame = 0.0;
  double end_frame = 0.0;

  friend bool operator==(const GridSpan&, const GridSpan&) = default;
};

// The regions an audio clip's song grid rules on the timeline; none without
// a usable grid.
std::vector<GridRegion> song_regions(const engine::AudioClip& clip, double fps);

// The clip's own grid at a frame, whatever else rules there: the region
// holding the frame, else the first region before the clip's grid starts and
// the last one after it; none without a usable grid.
std::optional<LocalGrid> clip_grid_at(const engine::AudioClip& clip, double fps, double frame);

class TimelineBeatGrid {
 public:
  // The audio clips' song grids over the start tempo, no tempo points.
  TimelineBeatGrid(const std::vector<engine::AudioClip>& clips, double fps, double start_bpm);
  // The grid with these points in place of its own: tempos that are not
  // positive and finite dropped, one point per frame (the lowest id).
  TimelineBeatGrid with_tempo_points(std::vector<engine::TempoPoint> points) &&;
  // The map as if that audio clip had no grid (while its grid is edited).
  TimelineBeatGrid without(std::uint64_t clip_id) const;

  LocalGrid grid_at_frame(double frame) const;
  LocalGrid grid_at_seconds(double seconds) const { return grid_at_frame(seconds * fps_ + 1e-6); }

  double frames_per_beat_at(double frame) const;
  // Frames that `beats` beats last at the tempo in force at `frame`, rounded.
  std::uint64_t frames_for_beats(std::uint64_t frame, std::uint64_t beats) const;
  std::int64_t nudge_delta(std::uint64_t frame, std::int64_t beats) const;
  // The nearest multiple of `step` beats (0 counts as 1) on the line of the
  // grid in force at `frame`, counted from that line's beat 0.
  double nearest_beat(std::uint64_t step, double frame) const;
  // The nearest beat whose number is a multiple of 4.
  double nearest_downbeat(double frame) const;
  // Where that tempo point starts to rule; none when it rules nowhere.
  std::optional<double> tempo_point_start(std::uint64_t point_id) const;
  // The constant-grid stretches covering [from, to), adjacent ones never
  // equal; none when from >= to.
  std::vector<GridSpan> spans(double from, double to) const;

  double fps() const { return fps_; }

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
