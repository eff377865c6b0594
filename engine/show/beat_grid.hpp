// Interpreting and editing a song beat grid in source-audio seconds:
// validity, the straight-line tempo segments, the beat numbers of the
// anchors, conversions between seconds and beats, and the editors behind the
// beat-grid handles. Every function is pure; an editor whose result would not
// be valid returns its input unchanged, so callers compare the result with
// the input to see whether anything moved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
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

// The nearest beat to a time and the beat length there, both in seconds.
struct NearestBeat {
  double seconds = 0.0;
  double beat_seconds = 0.0;

  friend bool operator==(const NearestBeat&, const NearestBeat&) = default;
};

// A grid from tempo points (seconds, BPM) in time order: each point ends the
// segment before it with the whole number of beats (at least one) that the
// previous tempo puts between the two. Not validated.
BeatGrid from_tempos(std::span<const std::pair<double, double>> points, double start_bpm,
                     double first_downbeat_seconds);

// The grid with its anchor moved back by whole bars into the first bar of the
// audio; the first segment gains the beats between the two.
BeatGrid normalized(const BeatGrid& grid);

// Index of the segment holding `seconds`: the number of leading changes at
// or before it.
std::size_t segment_index_at(const BeatGrid& grid, double seconds);

// For each time, in order: the nearest beat and the beat length there.
std::vector<NearestBeat> nearest_beats(const BeatGrid& grid, std::span<const double> seconds);

double bpm_at_source_seconds(const BeatGrid& grid, double seconds);
double beat_at_source_seconds(const BeatGrid& grid, double seconds);
// Time of a beat number, held inside the segment whose line reaches it.
double source_seconds_at_beat(const BeatGrid& grid, double beat);

// Every time of the grid moved by `offset_seconds`.
BeatGrid shifted(const BeatGrid& grid, double offset_seconds);

// `candidate` when it is valid, else `old`.
BeatGrid valid_or(const BeatGrid& old, BeatGrid candidate);

// The editors. A segment, boundary or marker index outside the grid leaves
// the grid unchanged.

// The beat nearest `seconds` becomes a downbeat.
BeatGrid with_downbeat_near(const BeatGrid& grid, double seconds);
// Segment `index` (closed segments only) gets `delta` more beats.
BeatGrid with_segment_beats(const BeatGrid& grid, std::size_t index, std::int32_t delta);
// Segment `index` runs at the tempo nearest `bpm` that fits whole beats into
// it; the open last segment takes `bpm` as it is.
BeatGrid with_segment_tempo(const BeatGrid& grid, std::size_t index, double bpm);
// Boundary `index` (0 = the first downbeat, i = change i - 1) moves by
// `offset_seconds`, held where both neighbours stay within the tempo range.
BeatGrid with_segment_shifted(const BeatGrid& grid, std::size_t index, double offset_seconds);
// A new tempo change on the beat nearest `seconds`.
BeatGrid with_tempo_change_at(const BeatGrid& grid, double seconds);
// The change of marker `marker` (1..n) removed; its beats join the next
// segment, or the open segment takes its tempo.
BeatGrid without_tempo_change(const BeatGrid& grid, std::size_t marker);

}  // namespace quorvexia::engine::song
