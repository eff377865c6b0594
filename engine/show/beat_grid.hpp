// Interpreting a song beat grid in source-audio seconds: validity, the
// straight-line tempo segments and the beat numbers of the anchors.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/show/audio_track.hpp"

namespace quorvexia::engine::song {

// One tempo segment of a grid. Inside it, beat(t) = bpm * (t - zero_seconds) / 60.
struct SongSegment {
  double start_seconds = 0.0;  // -infinity for the first segment
  double end_seconds = 0.0;    // +infinity for the last segment
  double bpm = 0.0;
  double zero_seconds = 0.0;  // where beat 0 would fall at this segment's tempo

  friend bool operator==(const SongSegment&, const SongSegment&) = default;
};

// Lowest and highest tempo a usable grid may hold.
inline constexpr double kMinBpm = 19.999999;
inline constexpr double kMaxBpm = 300.000001;

// True when the grid can be used: finite, strictly increasing anchor times,
// every change at least one beat long on a bar beat 0..3, and every tempo
// finite and within kMinBpm..kMaxBpm.
bool is_valid(const BeatGrid& grid);

// One segment per tempo change plus one.
std::vector<SongSegment> segments(const BeatGrid& grid);

// The beat number of each anchor: the first downbeat, then each change.
std::vector<std::int64_t> marker_numbers(const BeatGrid& grid);

}  // namespace quorvexia::engine::song
