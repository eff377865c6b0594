#include "engine/pipeline/transitions.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "engine/util/log.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::pipeline {

namespace {

// The peak slope of the quintic smootherstep: its fastest sample moves
// exactly one travel step.
constexpr float kSmootherstepPeakSlope = 1.875f;
// Travel this close to the slew backstop is worth a warning.
constexpr float kSlewWarnStep = 0.9f * kMaxStepPerSample;

const log::Logger& transitions_logger() {
  static const log::Logger& l = log::get("quorvexia_engine::pipeline::transitions");
  return l;
}

std::atomic<bool> g_warned_sample_cap{false};
std::atomic<bool> g_warned_limiter_overlap{false};

void warn_if_sample_cap_engaged(std::uint64_t count, std::uint32_t pps, float peak_velocity) {
  if (g_warned_sample_cap.exchange(true, std::memory_order_relaxed)) return;
  transitions_logger().warn(
      "travel sample count {} exceeds 1-second cap {} (peak_velocity={:.0f} u/s); malformed profile — expect "
      "visible lag in transits",
      count, pps, peak_velocity);
}

void warn_if_limiter_overlap(float step, std::uint32_t pps) {
  if (step < kSlewWarnStep) return;
  if (g_warned_limiter_overlap.exchange(true, std::memory_order_relaxed)) return;
  transitions_logger().warn(
      "travel max step {:.4f} (peak_velocity={:.0f} u/s @ pps={}) is within 10% of the slew-limiter damage "
      "backstop {:.4f}; scanner may enter slew-saturation — lower TravelProfile.peak_velocity or raise pps",
      step, step * static_cast<float>(pps), pps, kMaxStepPerSample);
}

LaserPoint blank_copy(const LaserPoint& p) { return LaserPoint::blank_at(p.x, p.y); }

// The copies are few (a dwell's worth): pushed one by one, they cost less
// than the general fill insertion.
void append_copies(std::vector<LaserPoint>& out, std::uint64_t n, const LaserPoint& p) {
  for (std::uint64_t i = 0; i < n; ++i) out.push_back(p);
}

}  // namespace

std::uint64_t us_to_points(std::uint32_t pps, std::uint16_t us) {
  return (std::uint64_t{pps} * us + 500000) / 1000000;
}

float transition_distance(const LaserPoint& a, const LaserPoint& b) {
  return std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

bool same_transition_color(const LaserPoint& a, const LaserPoint& b) {
  return std::abs(int{a.r} - int{b.r}) <= kSameColorTolerance &&
         std::abs(int{a.g} - int{b.g}) <= kSameColorTolerance &&
         std::abs(int{a.b} - int{b.b}) <= kSameColorTolerance;
}

float travel_step(float peak_velocity, std::uint32_t pps) {
  const float v = std::isfinite(peak_velocity) ? std::clamp(peak_velocity, 1.0f, 100000.0f) : 600.0f;
  return std::max(v / static_cast<float>(pps), 0x1p-23f);
}

std::uint64_t travel_sample_count(float peak_velocity, std::uint32_t pps, float distance) {
  if (pps == 0 || !std::isfinite(distance) || distance < kTransitionNear) return 0;
  const float n = std::ceil(kSmootherstepPeakSlope * distance / travel_step(peak_velocity, pps));
  const std::uint64_t c = std::max<std::uint64_t>(saturating_cast<std::uint64_t>(n), 1) - 1;
  if (c > pps) {
    warn_if_sample_cap_engaged(c, pps, peak_velocity);
    return pps;
  }
  return c;
}

void build_blanked_ramp(std::uint64_t n, const LaserPoint& from, const LaserPoint& to,
                        std::vector<LaserPoint>& out) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float denom = static_cast<float>(n + 1);
  for (std::uint64_t i = 1; i <= n; ++i) {
    const float f = static_cast<float>(i) / denom;
    const float s = f * f * f * (10.0f - 15.0f * f + 6.0f * f * f);
    out.push_back(LaserPoint::blank_at(from.x + dx * s, from.y + dy * s));
  }
}

std::vector<LaserPoint> build_travel_samples(const LaserPoint& from, const LaserPoint& to,
                                             float peak_velocity, std::uint32_t pps) {
  std::vector<LaserPoint> out;
  const float d = transition_distance(from, to);
  if (pps == 0 || !std::isfinite(d) || d < kTransitionNear) return out;
  warn_if_limiter_overlap(travel_step(peak_velocity, pps), pps);
  build_blanked_ramp(travel_sample_count(peak_velocity, pps, d), from, to, out);
  return out;
}

std::vector<LaserPoint> build_bounded_blanked_travel(const LaserPoint& from, const LaserPoint& to,
                                                     std::uint32_t pps, std::uint64_t budget,
                                                     float max_step) {
  std::vector<LaserPoint> out;
  append_bounded_blanked_travel(out, from, to, pps, budget, max_step);
  return out;
}

std::size_t append_bounded_blanked_travel(std::vector<LaserPoint>& out, const LaserPoint& from,
                                          const LaserPoint& to, std::uint32_t pps, std::uint64_t budget,
                                          float max_step) {
  const std::size_t before = out.size();
  const float d = transition_distance(from, to);
  if (pps == 0 || !std::isfinite(d) || d < kTransitionNear || !std::isfinite(max_step) || max_step == 0.0f) {
    return 0;
  }
  auto steps_minus_one = [&](float n) {
    return std::min<std::uint64_t>(
        pps, std::max<std::uint64_t>(saturating_cast<std::uint64_t>(std::ceil(n)), 1) - 1);
  };
  const std::uint64_t n = steps_minus_one(kSmootherstepPeakSlope * d / max_step);
  if (n == 0) return 0;
  if (budget >= n) {
    build_blanked_ramp(n, from, to, out);
    return out.size() - before;
  }
  const std::uint64_t k = steps_minus_one(d / max_step);
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  for (std::uint64_t i = 1; i <= k; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(k + 1);
    out.push_back(LaserPoint::blank_at(from.x + dx * f, from.y + dy * f));
  }
  return out.size() - before;
}

bool append_transition(std::vector<LaserPoint>& out, const LaserPoint& from, const LaserPoint& to,
                       const TravelDwells& dwells, float peak_velocity, std::uint32_t pps) {
  const float d = transition_distance(from, to);
  if (d < kTransitionNear) {
    if (same_transition_color(from, to)) return false;
    append_copies(out, std::max<std::uint64_t>(us_to_points(pps, dwells.blank_before_travel_us), 1),
                  blank_copy(from));
    return true;
  }
  const std::uint64_t travel = travel_sample_count(peak_velocity, pps, d);
  const std::uint64_t lit_before = us_to_points(pps, dwells.lit_before_travel_us);
  const std::uint64_t blank_before =
      std::max<std::uint64_t>(us_to_points(pps, dwells.blank_before_travel_us), 2);
  const std::uint64_t blank_after =
      std::max<std::uint64_t>(us_to_points(pps, dwells.blank_after_travel_us), 2);
  const std::uint64_t lit_after = us_to_points(pps, dwells.lit_after_travel_us);
  out.reserve(out.size() + lit_before + blank_before + travel + blank_after + lit_after);
  append_copies(out, lit_before, from);
  append_copies(out, blank_before, blank_copy(from));
  if (travel > 0) {
    warn_if_limiter_overlap(travel_step(peak_velocity, pps), pps);
    build_blanked_ramp(travel, from, to, out);
  }
  append_copies(out, blank_after, blank_copy(to));
  append_copies(out, lit_after, to);
  return true;
}

std::optional<std::vector<LaserPoint>> compute_transition(const LaserPoint& from, const LaserPoint& to,
                                                          const TravelDwells& dwells, float peak_velocity,
                                                          std::uint32_t pps) {
  std::vector<LaserPoint> out;
  if (!append_transition(out, from, to, dwells, peak_velocity, pps)) return std::nullopt;
  return out;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> transition_dark_and_total(const LaserPoint& from,
                                                                                 const LaserPoint& to,
                                                                                 const TravelDwells& dwells,
                                                                                 float peak_velocity,
                                                                                 std::uint32_t pps) {
  const auto total = transition_point_count(from, to, dwells, peak_velocity, pps);
  if (!total) return std::nullopt;
  if (transition_distance(from, to) < kTransitionNear) return std::pair{*total, *total};
  // Everything but the lit holds is blanked; a hold is dark when its point is.
  const std::uint64_t lit_before = from.intensity != 0 ? us_to_points(pps, dwells.lit_before_travel_us) : 0;
  const std::uint64_t lit_after = to.intensity != 0 ? us_to_points(pps, dwells.lit_after_travel_us) : 0;
  return std::pair{*total - lit_before - lit_after, *total};
}

std::optional<std::uint64_t> transition_point_count(const LaserPoint& from, const LaserPoint& to,
                                                    const TravelDwells& dwells, float peak_velocity,
                                                    std::uint32_t pps) {
  const float d = transition_distance(from, to);
  if (d < kTransitionNear) {
    if (same_transition_color(from, to)) return std::nullopt;
    return std::max<std::uint64_t>(us_to_points(pps, dwells.blank_before_travel_us), 1);
  }
  return us_to_points(pps, dwells.lit_before_travel_us) + travel_sample_count(peak_velocity, pps, d) +
         std::max<std::uint64_t>(us_to_points(pps, dwells.blank_before_travel_us), 2) +
         std::max<std::uint64_t>(us_to_points(pps, dwells.blank_after_travel_us), 2) +
         us_to_points(pps, dwells.lit_after_travel_us);
}

std::optional<std::uint64_t> presented_frame_point_count(const laser::LaserFrame& frame,
                                                         const TravelDwells& dwells, float peak_velocity) {
  const std::size_t n = frame.size();
  if (n == 0) return std::nullopt;
  const LaserPoints& pts = *frame.points;
  if (const auto t = transition_point_count(pts.back(), pts.front(), dwells, peak_velocity, frame.pps)) {
    return n + *t;
  }
  return n == 1 ? 1 : n - 1;
}

std::optional<float> optical_fps_from_presented_frame(const laser::LaserFrame& frame,
                                                      const TravelDwells& dwells, float peak_velocity) {
  if (frame.pps == 0) return std::nullopt;
  const auto count = presented_frame_point_count(frame, dwells, peak_velocity);
  if (!count || *count == 0) return std::nullopt;
  return static_cast<float>(frame.pps) / static_cast<float>(*count);
}

}  // namespace quorvexia::engine::pipeline
