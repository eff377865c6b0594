#include "engine/show/beat_grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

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

namespace {

constexpr std::int64_t kMaxBeats = std::numeric_limits<std::uint32_t>::max();

// A beat count held to what a change can store, or nothing.
std::optional<std::uint32_t> beat_count(std::int64_t beats) {
  if (beats < 1 || beats > kMaxBeats) return std::nullopt;
  return static_cast<std::uint32_t>(beats);
}

// The last segment whose start is at or before `seconds`; the first when
// none is (a NaN time).
const SongSegment& segment_holding(const std::vector<SongSegment>& segs, double seconds) {
  auto it = std::upper_bound(segs.begin() + 1, segs.end(), seconds,
                             [](double t, const SongSegment& s) { return t < s.start_seconds; });
  return *(it - 1);
}

// The beat nearest `seconds` counted from the start of the segment holding
// it, with that segment's index, start and tempo.
struct SegmentBeat {
  std::size_t index = 0;
  double start = 0.0;
  double bpm = 0.0;
  std::int64_t beat = 0;
};

SegmentBeat nearest_segment_beat(const BeatGrid& g, double seconds) {
  const std::size_t k = segment_index_at(g, seconds);
  const double s = segment_start(g, k);
  const double b = segment_tempo(g, k);
  return {k, s, b, saturating_round<std::int64_t>((seconds - s) / (60.0 / b))};
}

}  // namespace

BeatGrid from_tempos(std::span<const std::pair<double, double>> points, double start_bpm,
                     double first_downbeat_seconds) {
  BeatGrid out;
  out.first_downbeat_seconds = first_downbeat_seconds;
  out.tempo_changes.reserve(points.size());
  double prev_time = first_downbeat_seconds;
  double prev_bpm = start_bpm;
  std::uint8_t total = 0;  // only its remainder by 4 matters
  for (const auto& [t, b] : points) {
    const std::uint32_t beats = std::max<std::uint32_t>(1, saturating_round<std::uint32_t>((t - prev_time) / (60.0 / prev_bpm)));
    total = static_cast<std::uint8_t>(total + beats);
    out.tempo_changes.push_back(TempoChange{t, beats, static_cast<std::uint8_t>(total % 4)});
    prev_time = t;
    prev_bpm = b;
  }
  out.bpm = points.empty() ? start_bpm : points.back().second;
  return out;
}

BeatGrid normalized(const BeatGrid& grid) {
  const double bar0 = 4.0 * 60.0 / segment_tempo(grid, 0);
  const double whole_bars = std::floor(grid.first_downbeat_seconds / bar0);
  BeatGrid out = grid;
  if (!out.tempo_changes.empty()) {
    const double beats = 4.0 * whole_bars + static_cast<double>(out.tempo_changes[0].beats);
    if (!(beats >= 0.0 && beats <= static_cast<double>(kMaxBeats))) return grid;
    out.tempo_changes[0].beats = static_cast<std::uint32_t>(beats);
  }
  out.first_downbeat_seconds -= bar0 * whole_bars;
  return valid_or(grid, std::move(out));
}

std::size_t segment_index_at(const BeatGrid& grid, double seconds) {
  std::size_t k = 0;
  while (k < grid.tempo_changes.size() && grid.tempo_changes[k].seconds <= seconds) ++k;
  return k;
}

std::vector<NearestBeat> nearest_beats(const BeatGrid& grid, std::span<const double> seconds) {
  const std::vector<SongSegment> segs = segments(grid);
  std::vector<NearestBeat> out;
  out.reserve(seconds.size());
  for (const double t : seconds) {
    const SongSegment& s = segment_holding(segs, t);
    const double beat = 60.0 / s.bpm;
    out.push_back({round_half_away((t - s.zero_seconds) * s.bpm / 60.0) * beat + s.zero_seconds, beat});
  }
  return out;
}

double bpm_at_source_seconds(const BeatGrid& grid, double seconds) {
  return segment_holding(segments(grid), seconds).bpm;
}

double beat_at_source_seconds(const BeatGrid& grid, double seconds) {
  const std::vector<SongSegment> segs = segments(grid);
  const SongSegment& s = segment_holding(segs, seconds);
  return s.bpm * (seconds - s.zero_seconds) / 60.0;
}

double source_seconds_at_beat(const BeatGrid& grid, double beat) {
  const std::vector<SongSegment> segs = segments(grid);
  std::size_t k = 0;
  for (std::size_t i = 1; i < segs.size(); ++i) {
    if ((segs[i].start_seconds - segs[i].zero_seconds) * segs[i].bpm / 60.0 <= beat) k = i;
  }
  const SongSegment& s = segs[k];
  const double t = s.zero_seconds + beat * 60.0 / s.bpm;
  if (std::isnan(t)) return s.start_seconds;
  return std::clamp(t, s.start_seconds, s.end_seconds);
}

BeatGrid shifted(const BeatGrid& grid, double offset_seconds) {
  BeatGrid out = grid;
  out.first_downbeat_seconds += offset_seconds;
  for (TempoChange& c : out.tempo_changes) c.seconds += offset_seconds;
  return out;
}

BeatGrid valid_or(const BeatGrid& old, BeatGrid candidate) {
  return is_valid(candidate) ? std::move(candidate) : old;
}

BeatGrid with_downbeat_near(const BeatGrid& grid, double seconds) {
  auto [k, s, b, f] = nearest_segment_beat(grid, seconds);
  const std::size_t n = grid.tempo_changes.size();
  if (k < n && f >= static_cast<std::int64_t>(grid.tempo_changes[k].beats)) {
    // The nearest beat is the change that closes the segment.
    k += 1;
    f = 0;
  }
  BeatGrid out = grid;
  if (n == 0) {
    out.first_downbeat_seconds += static_cast<double>(f) * 60.0 / grid.bpm;
    return out;
  }
  if (k >= 1) {
    out.tempo_changes[k - 1].bar_beat = static_cast<std::uint8_t>(mod4(4 - mod4(f)));
    return out;
  }
  // Move the anchor itself by up to a bar, keeping the first segment's tempo.
  std::int64_t r = mod4(f);
  if (r >= static_cast<std::int64_t>(grid.tempo_changes[0].beats)) r -= 4;
  const double tempo0 = segment_tempo(grid, 0);
  out.tempo_changes[0].beats = static_cast<std::uint32_t>(static_cast<std::int64_t>(grid.tempo_changes[0].beats) - r);
  out.first_downbeat_seconds += static_cast<double>(r) * 60.0 / tempo0;
  return valid_or(grid, std::move(out));
}

BeatGrid with_segment_beats(const BeatGrid& grid, std::size_t index, std::int32_t delta) {
  if (index >= grid.tempo_changes.size()) return grid;
  const auto beats = beat_count(static_cast<std::int64_t>(grid.tempo_changes[index].beats) + delta);
  if (!beats) return grid;
  BeatGrid out = grid;
  out.tempo_changes[index].beats = *beats;
  return valid_or(grid, std::move(out));
}

BeatGrid with_segment_tempo(const BeatGrid& grid, std::size_t index, double bpm) {
  BeatGrid out = grid;
  if (index < grid.tempo_changes.size()) {
    const double length = grid.tempo_changes[index].seconds - segment_start(grid, index);
    out.tempo_changes[index].beats = std::max<std::uint32_t>(1, saturating_round<std::uint32_t>(bpm * length / 60.0));
  } else {
    out.bpm = bpm;
  }
  return valid_or(grid, std::move(out));
}

BeatGrid with_segment_shifted(const BeatGrid& grid, std::size_t index, double offset_seconds) {
  const std::size_t n = grid.tempo_changes.size();
  if (index > n) return grid;
  if (n == 0) return shifted(grid, offset_seconds);
  double lo = -kInf;
  double hi = kInf;
  if (index >= 1) {
    // The segment before the boundary keeps its beats between 20 and 300 BPM.
    const double p = segment_start(grid, index - 1);
    const double q = grid.tempo_changes[index - 1].beats;
    hi = p + q * 60.0 / 20.0;
    lo = p + q * 60.0 / 300.0;
  }
  if (index < n) {
    const double e = grid.tempo_changes[index].seconds;
    const double r = grid.tempo_changes[index].beats;
    hi = std::min(hi, e - r * 60.0 / 300.0);
    lo = std::max(lo, e - r * 60.0 / 20.0);
  }
  if (lo > hi) return grid;
  const double moved = segment_start(grid, index) + offset_seconds;
  const double at = std::isnan(moved) ? lo : std::clamp(moved, lo, hi);
  BeatGrid out = grid;
  (index == 0 ? out.first_downbeat_seconds : out.tempo_changes[index - 1].seconds) = at;
  return valid_or(grid, std::move(out));
}

BeatGrid with_tempo_change_at(const BeatGrid& grid, double seconds) {
  const auto [k, s, b, f] = nearest_segment_beat(grid, seconds);
  const std::size_t n = grid.tempo_changes.size();
  if (f <= 0 && k >= 1) return grid;  // the nearest beat is the existing boundary
  const std::int64_t marker = marker_numbers(grid)[k];
  BeatGrid out = grid;
  TempoChange added{s + static_cast<double>(f) * 60.0 / b, 0, 0};
  std::int64_t before = 0;  // beats the new change takes from the segment it splits
  if (f <= 0) {
    // At or before the anchor: move the anchor back by whole bars past the
    // new beat.
    if (f < -(std::numeric_limits<std::int64_t>::max() - 8)) return grid;
    const std::int64_t behind = -f;
    const std::int64_t bars = 4 * (behind / 4) + 4;
    out.first_downbeat_seconds -= static_cast<double>(bars) * 60.0 / b;
    const auto beats = beat_count(f + bars);
    if (!beats) return grid;
    added.beats = *beats;
    before = -behind;
  } else {
    const auto beats = beat_count(f);
    if (!beats) return grid;
    added.beats = *beats;
    before = f;
  }
  if (k < n) {
    const auto rest = beat_count(static_cast<std::int64_t>(grid.tempo_changes[k].beats) - before);
    if (!rest) return grid;  // the new beat lies at or past the segment's end
    out.tempo_changes[k].beats = *rest;
  }
  added.bar_beat = static_cast<std::uint8_t>(mod4(saturating_add(marker, f)));
  out.tempo_changes.insert(out.tempo_changes.begin() + static_cast<std::ptrdiff_t>(k), added);
  return valid_or(grid, std::move(out));
}

BeatGrid without_tempo_change(const BeatGrid& grid, std::size_t marker) {
  const std::size_t n = grid.tempo_changes.size();
  if (marker < 1 || marker > n) return grid;
  const std::size_t i = marker - 1;
  BeatGrid out = grid;
  if (i + 1 < n) {
    const auto merged = beat_count(static_cast<std::int64_t>(grid.tempo_changes[i].beats) +
                                   static_cast<std::int64_t>(grid.tempo_changes[i + 1].beats));
    if (!merged) return grid;
    out.tempo_changes[i + 1].beats = *merged;
  } else {
    const double removed = segment_tempo(grid, i);
    if (std::abs(removed - grid.bpm) > 1e-6) out.bpm = removed;
  }
  out.tempo_changes.erase(out.tempo_changes.begin() + static_cast<std::ptrdiff_t>(i));
  return valid_or(grid, std::move(out));
}

}  // namespace quorvexia::engine::song
