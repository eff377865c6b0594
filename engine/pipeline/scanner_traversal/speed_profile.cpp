#include "engine/pipeline/scanner_traversal/speed_profile.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvexia::engine::pipeline {

namespace {

double lerp_speed(double a, double b, double start, double length, double s) {
  const double t = length > 0.0 ? std::clamp((s - start) / length, 0.0, 1.0) : 0.0;
  return a + (b - a) * t;
}

constexpr double kCornerClearance = 0.02;
constexpr double kStartWindow = 0.01;
constexpr int kClosedRounds = 8;

double cyclic_distance(double a, double b, double length) {
  const double d = std::fabs(a - b);
  return std::min(d, length - d);
}

// Distance from s to the nearest corner position (sorted), going round the loop.
double nearest_corner_distance(const std::vector<double>& corners, double s, double length) {
  if (corners.empty()) return std::numeric_limits<double>::infinity();
  const std::size_t n = corners.size();
  const std::size_t hi =
      static_cast<std::size_t>(std::lower_bound(corners.begin(), corners.end(), s) - corners.begin());
  const double after = cyclic_distance(s, corners[hi % n], length);
  const double before = cyclic_distance(s, corners[(hi + n - 1) % n], length);
  return std::min(after, before);
}

}  // namespace

double interpolate_profile_from_cursor(std::span<const double> positions, std::span<const double> speeds,
                                       bool closed, std::size_t& cursor, double total_length, double s) {
  const std::size_t n = positions.size();
  if (n == 0) return 0.0;
  if (n == 1) return speeds[0];
  const std::size_t last = n - 1;
  if (s < positions[0]) {
    if (!closed) return speeds[0];
    const double start = positions[last] - total_length;
    return lerp_speed(speeds[last], speeds[0], start, positions[0] - start, s);
  }
  if (cursor >= n || s < positions[cursor]) cursor = 0;
  while (cursor + 1 < n && positions[cursor + 1] <= s) ++cursor;
  const std::size_t i = cursor;
  if (i == last) {
    if (!closed) return speeds[last];
    return lerp_speed(speeds[last], speeds[0], positions[last], positions[0] + total_length - positions[last],
                      s);
  }
  return lerp_speed(speeds[i], speeds[i + 1], positions[i], positions[i + 1] - positions[i], s);
}

std::size_t nearest_analysis_sample_from_cursor(const PreparedPath& analysis, std::size_t& cursor, double s) {
  const auto& pos = analysis.arc_lengths;
  const std::size_t n = pos.size();
  if (n == 0) return 0;
  if (s >= pos[n - 1]) return n - 1;
  if (s <= pos[0]) return 0;
  if (cursor >= n || s < pos[cursor]) cursor = 0;
  while (cursor + 1 < n && pos[cursor + 1] <= s) ++cursor;
  const std::size_t i = cursor;
  return (s - pos[i]) <= (pos[i + 1] - s) ? i : i + 1;
}

void limit_acceleration_open(std::span<const double> pos, std::vector<double>& speeds, double accel,
                             std::vector<double>& forward, std::vector<double>& backward) {
  const std::size_t n = speeds.size();
  if (n == 0) return;
  forward.assign(n, 0.0);
  backward.assign(n, 0.0);
  for (std::size_t j = 1; j < n; ++j) {
    const double ds = std::max(pos[j] - pos[j - 1], 0.0);
    forward[j] = fmin_inline(speeds[j], std::sqrt(2.0 * accel * ds + forward[j - 1] * forward[j - 1]));
  }
  for (std::size_t j = n - 1; j > 0; --j) {
    const double ds = std::max(pos[j] - pos[j - 1], 0.0);
    backward[j - 1] = fmin_inline(speeds[j - 1], std::sqrt(2.0 * accel * ds + backward[j] * backward[j]));
  }
  for (std::size_t j = 0; j < n; ++j)
    speeds[j] = fmin_inline(speeds[j], fmin_inline(forward[j], backward[j]));
}

void limit_acceleration_closed(std::span<const double> pos, double total_length, std::vector<double>& speeds,
                               double accel) {
  const std::size_t n = speeds.size();
  if (n < 2) return;
  auto gap = [&](std::size_t cur) {  // arc distance from sample cur to the next one
    return cur + 1 < n ? pos[cur + 1] - pos[cur] : total_length - pos[n - 1] + pos[0];
  };
  bool satisfied = true;
  for (std::size_t cur = 0; cur < n && satisfied; ++cur) {
    const std::size_t next = (cur + 1) % n;
    const double reach = 2.0 * accel * gap(cur);
    const double v2 = speeds[cur] * speeds[cur];
    const double w2 = speeds[next] * speeds[next];
    satisfied = w2 <= v2 + reach && v2 <= w2 + reach;
  }
  if (satisfied) return;

  std::size_t start = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (speeds[i] < speeds[start]) start = i;
  }
  auto lower = [&](std::size_t at, double bound, double& change) {
    const double old = speeds[at];
    const double limited = fmin_inline(old, bound);
    const double d = std::fabs(old - limited);
    if (d > change) change = d;
    speeds[at] = limited;
  };
  for (int round = 0; round < kClosedRounds; ++round) {
    double change = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t cur = (start + k) % n;
      const std::size_t next = (cur + 1) % n;
      lower(next, std::sqrt(2.0 * accel * gap(cur) + speeds[cur] * speeds[cur]), change);
    }
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t next = (start + n - k) % n;
      const std::size_t cur = (next + n - 1) % n;
      lower(cur, std::sqrt(2.0 * accel * gap(cur) + speeds[next] * speeds[next]), change);
    }
    if (change < 1e-6) break;
  }
}

double preferred_closed_start_s(const PreparedPath& path, const PreparedPath& analysis,
                                std::span<const double> speeds, std::vector<double>& corners,
                                std::vector<std::size_t>& runs) {
  const double length = path.total_length;
  corners.clear();
  const std::size_t w = path.points.size();
  if (w >= 3) {
    for (std::size_t v = 0; v < w; ++v) {
      const PathPoint& prev = path.points[(v + w - 1) % w];
      const PathPoint& p = path.points[v];
      const PathPoint& next = path.points[(v + 1) % w];
      const double ax = prev.x - p.x, ay = prev.y - p.y;
      const double bx = next.x - p.x, by = next.y - p.y;
      if (ax * ax + ay * ay < 1e-18 || bx * bx + by * by < 1e-18) continue;
      if (half_turn_cos2(turn_cosine(prev, p, next)) < kSharpCornerCos2)
        corners.push_back(path.arc_lengths[v]);
    }
  }

  const auto& samples = analysis.points;
  const auto& pos = analysis.arc_lengths;
  const std::size_t count = samples.size();
  if (count == 0) return 0.0;
  const bool any_lit =
      std::any_of(samples.begin(), samples.end(), [](const PathPoint& p) { return !p.is_dark(); });
  auto eligible = [&](std::size_t i) { return !any_lit || !samples[i].is_dark(); };

  double reference = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < count; ++i) {
    if (eligible(i)) reference = fmax_inline(reference, speeds[i]);
  }
  const double threshold = 0.95 * reference;

  std::size_t window = 1;
  if (count >= 2) {
    const double spacing = length / static_cast<double>(count);
    const double wanted = std::ceil(kStartWindow / spacing);
    window = static_cast<std::size_t>(std::clamp(wanted, 1.0, static_cast<double>(count / 2)));
  }

  // Samples from each one to the nearest slow sample after it and before
  // it, going round the loop (count when there is none).
  runs.assign(2 * count, count);
  const std::span<std::size_t> after(runs.data(), count);
  const std::span<std::size_t> before(runs.data() + count, count);
  auto fast = [&](std::size_t i) { return speeds[i] >= threshold; };
  for (std::size_t pass = 0, run = count; pass < 2 * count; ++pass) {
    const std::size_t i = count - 1 - pass % count;
    run = fast(i) ? std::min(run + 1, count) : 0;
    after[i] = std::min(after[i], run);
  }
  for (std::size_t pass = 0, run = count; pass < 2 * count; ++pass) {
    const std::size_t i = pass % count;
    run = fast(i) ? std::min(run + 1, count) : 0;
    before[i] = std::min(before[i], run);
  }

  bool found = false;
  std::size_t best = 0;
  double best_distance = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    // Fast itself and for `window` samples on either side.
    if (!eligible(i) || after[i] < window + 1 || before[i] < window + 1) continue;
    if (nearest_corner_distance(corners, pos[i], length) < kCornerClearance) continue;
    const double d = std::min(pos[i], length - pos[i]);
    if (!found || d < best_distance) {
      found = true;
      best = i;
      best_distance = d;
    }
  }
  if (!found) {
    // The fastest sample, the later one on a tie.
    double fastest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < count; ++i) {
      if (eligible(i) && speeds[i] >= fastest) {
        fastest = speeds[i];
        best = i;
      }
    }
  }
  return pos[best];
}

}  // namespace quorvexia::engine::pipeline
