#include "engine/pipeline/output_stats.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/pipeline/scanner_traversal/traversal.hpp"

namespace quorvexia::engine::pipeline {

namespace {

constexpr std::uint64_t kDimLimit = 214741811;  // 5 % of 65535^2
constexpr float kStaticStep = 2.0f / 65535.0f;
constexpr float kColorCutReach = 0.001f;

std::uint16_t brightest(const LaserPoint& p) { return std::max({p.r, p.g, p.b}); }
bool is_lit(const LaserPoint& p) { return brightest(p) != 0 && p.intensity != 0; }

template <class T>
T percentile(std::vector<T>& values, double q) {
  if (values.empty()) return T{};
  std::stable_sort(values.begin(), values.end());
  const std::size_t last = values.size() - 1;
  const auto at = static_cast<std::size_t>(std::round(static_cast<double>(last) * q));
  return values[std::min(last, at)];
}

}  // namespace

StatsLimits StatsLimits::for_profile(const laser_profile::LaserProfile& p, std::uint32_t pps) {
  StatsLimits l;
  const double v = p.scan_speed;
  l.lit_accel_limit =
      std::fmax(v * v, 1.0) * static_cast<double>(motion_accel_for_response(p.motion_response));
  l.max_blank_step_limit =
      p.travel_profile.peak_velocity / static_cast<float>(std::max<std::uint32_t>(pps, 1));
  l.max_step_limit = 0.125f;
  return l;
}

PointStats PointStats::from_points(std::span<const LaserPoint> pts, std::uint32_t pps,
                                   const StatsLimits& limits) {
  PointStats s;
  s.lit_accel_limit = limits.lit_accel_limit;
  s.max_blank_step_limit = limits.max_blank_step_limit;
  s.max_step_limit = limits.max_step_limit;
  const std::size_t n = pts.size();
  s.points = n;
  for (const LaserPoint& p : pts) {
    const std::uint64_t m = brightest(p);
    const std::uint64_t i = p.intensity;
    if (m * i != 0) {
      ++s.lit;
      if (m * i < kDimLimit) ++s.dim_lit_under_5pct;
    }
    if (i != 0 && m == 0) ++s.lit_but_black;
    if (i == 0 && m != 0) ++s.blanked_but_colored;
    if (!(std::fabs(p.x) <= 1.0f) || !(std::fabs(p.y) <= 1.0f)) ++s.out_of_range;
  }
  s.blanked = n - s.lit;

  const double rate = pps;
  std::vector<float> speeds;
  std::vector<double> accels;
  for (std::size_t k = 1; k < n; ++k) {
    const LaserPoint& a = pts[k - 1];
    const LaserPoint& b = pts[k];
    const float step = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    s.max_step = std::max(s.max_step, step);
    if (is_lit(a) && is_lit(b)) {
      speeds.push_back(std::hypot(b.x - a.x, b.y - a.y) * static_cast<float>(pps));
    } else {
      s.max_blank_step = std::max(s.max_blank_step, step);
    }
  }
  for (std::size_t k = 2; k < n; ++k) {
    const LaserPoint& p0 = pts[k - 2];
    const LaserPoint& p1 = pts[k - 1];
    const LaserPoint& p2 = pts[k];
    if (!is_lit(p0) || !is_lit(p1) || !is_lit(p2)) continue;
    const double ax = static_cast<double>(p0.x) - 2.0 * p1.x + p2.x;
    const double ay = static_cast<double>(p0.y) - 2.0 * p1.y + p2.y;
    const double accel = std::sqrt(ax * ax + ay * ay) * rate * rate;
    accels.push_back(accel);
    if (accel > limits.lit_accel_limit) ++s.lit_accel_over_limit_points;
  }
  s.lit_speed_p95 = percentile(speeds, 0.95);
  s.lit_speed_max = speeds.empty() ? 0.0f : speeds.back();
  s.lit_accel_p99 = percentile(accels, 0.99);
  s.lit_accel_max = accels.empty() ? 0.0 : accels.back();

  // Dark runs between two lit points: a jump, or a cut in place.
  std::optional<std::size_t> last_lit;
  bool dark_since = false;
  std::uint64_t run = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const LaserPoint& p = pts[k];
    if (!is_lit(p)) {
      dark_since = true;
      run = 0;
      continue;
    }
    if (last_lit && dark_since) {
      const LaserPoint& a = pts[*last_lit];
      const float d = std::hypot(p.x - a.x, p.y - a.y);
      if (d >= kColorCutReach) {
        ++s.blank_jumps;
        s.total_blank_travel += d;
        s.largest_blank_jump = std::max(s.largest_blank_jump, d);
      } else {
        ++s.color_cuts;
      }
    }
    const bool continues =
        k > 0 && is_lit(pts[k - 1]) &&
        std::max(std::fabs(p.x - pts[k - 1].x), std::fabs(p.y - pts[k - 1].y)) < kStaticStep;
    run = continues ? run + 1 : 1;
    s.max_static_lit_run = std::max(s.max_static_lit_run, run);
    last_lit = k;
    dark_since = false;
  }
  if (pps > 0) {
    s.max_static_lit_run_us = static_cast<float>(static_cast<double>(s.max_static_lit_run) * 1e6 / rate);
    const double seconds = static_cast<double>(n) / rate;
    s.blank_jumps_per_sec =
        seconds > 0.0 ? static_cast<float>(static_cast<double>(s.blank_jumps) / seconds) : 0.0f;
  }
  return s;
}

}  // namespace quorvexia::engine::pipeline
