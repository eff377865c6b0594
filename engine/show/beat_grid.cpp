#include "engine/show/beat_grid.hpp"

#include <cmath>
#include <limits>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::song {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Start time of segment i: the first downbeat, else the change before it.
double segment_start(const BeatGrid& g, std::size_t i) {
  return i == 0 ? g.first_downbeat_seconds : g.tempo_changes[i - 1].seconds;
}

// Tempo of segment i: from the beats up to its closing change, or `bpm` for
// the open last segment.
double segment_tempo(const BeatGrid& g, std::size_t i) {
  if (i >= g.tempo_changes.size()) return g.bpm;
  const TempoChange& c = g.tempo_changes[i];
  return static_cast<double>(c.beats) * 60.0 / (c.seconds - segment_start(g, i));
}

bool tempo_in_range(double bpm) { return std::isfinite(bpm) && bpm >= kMinBpm && bpm <= kMaxBpm; }

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return out;
}

std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_mul_overflow(a, b, &out))
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                              : std::numeric_limits<std::int64_t>::max();
  return out;
}

// The remainder of x by 4, in 0..3.
std::int64_t mod4(std::int64_t x) {
  const std::int64_t r = x % 4;
  return r < 0 ? r + 4 : r;
}

}  // namespace

bool is_valid(const BeatGrid& grid) {
  if (!std::isfinite(grid.first_downbeat_seconds)) return false;
  double previous = grid.first_downbeat_seconds;
  for (std::size_t i = 0; i < grid.tempo_changes.size(); ++i) {
    const TempoChange& c = grid.tempo_changes[i];
    if (!std::isfinite(c.seconds) || !(c.seconds > previous)) return false;
    if (c.beats < 1 || c.bar_beat > 3) return false;
    if (!tempo_in_range(segment_tempo(grid, i))) return false;
    previous = c.seconds;
  }
  return tempo_in_range(grid.bpm);
}

std::vector<std::int64_t> marker_numbers(const BeatGrid& grid) {
  std::vector<std::int64_t> out;
  out.reserve(grid.tempo_changes.size() + 1);
  const double bar0 = 4.0 * 60.0 / segment_tempo(grid, 0);
  const auto whole_bars = saturating_cast<std::int64_t>(std::floor(grid.first_downbeat_seconds / bar0));
  std::int64_t m = saturating_mul(4, whole_bars);
  out.push_back(m);
  for (const TempoChange& c : grid.tempo_changes) {
    const std::int64_t reached = saturating_add(m, static_cast<std::int64_t>(c.beats));
    // The smallest number at or after `reached` on the change's bar beat.
    m = saturating_add(reached, mod4(static_cast<std::int64_t>(c.bar_beat) - mod4(reached)));
    out.push_back(m);
  }
  return out;
}

std::vector<SongSegment> segments(const BeatGrid& grid) {
  const std::vector<std::int64_t> markers = marker_numbers(grid);
  const std::size_t n = grid.tempo_changes.size();
  std::vector<SongSegment> out;
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double start = segment_start(grid, i);
    const double tempo = segment_tempo(grid, i);
    out.push_back(SongSegment{
        i == 0 ? -kInf : start,
        i == n ? kInf : grid.tempo_changes[i].seconds,
        tempo,
        start - (60.0 / tempo) * static_cast<double>(markers[i]),
    });
  }
  return out;
}

}  // namespace quorvexia::engine::song
