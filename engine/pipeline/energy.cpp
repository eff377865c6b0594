#include "engine/pipeline/energy.hpp"

#include <algorithm>
#include <cmath>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::pipeline {

namespace {

constexpr std::uint16_t kFootprintLitLevel = 654;  // about 1 % of full scale
constexpr std::uint32_t kMinFootprintPoints = 10;

std::uint32_t saturating_add(std::uint32_t a, std::uint64_t b) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{a} + b, 0xffffffffu));
}

std::uint16_t dim(std::uint16_t level, float factor) {
  return saturating_cast<std::uint16_t>(static_cast<float>(level) * factor);
}

}  // namespace

void LitWindow::include(float x, float y) {
  if (!valid) {
    *this = LitWindow{true, x, y, x, y};
    return;
  }
  min_x = std::min(min_x, x);
  min_y = std::min(min_y, y);
  max_x = std::max(max_x, x);
  max_y = std::max(max_y, y);
}

void LitWindow::merge(const LitWindow& other) {
  if (!other.valid) return;
  include(other.min_x, other.min_y);
  include(other.max_x, other.max_y);
}

void EnergyState::reset() {
  near_run = 0;
  far_run = 0;
  current = LitWindow{};
  previous = LitWindow{};
  current_lit = 0;
  current_samples = 0;
  previous_lit = 0;
}

EnergySafetyResult apply_energy_safety(std::span<LaserPoint> points, std::uint32_t pps, EnergyState& state,
                                       const EnergySafetyConfig& config) {
  EnergySafetyResult result;
  result.near_run = state.near_run;
  result.far_run = state.far_run;
  if (points.empty()) return result;

  LitWindow batch;
  std::uint64_t batch_lit = 0;
  for (const LaserPoint& p : points) {
    if (std::max({p.r, p.g, p.b}) > kFootprintLitLevel) {
      batch.include(p.x, p.y);
      ++batch_lit;
    }
  }
  const std::uint32_t window = std::max<std::uint32_t>(
      saturating_cast<std::uint32_t>(static_cast<float>(pps) * config.footprint_window_s), 1);

  LitWindow area = batch;
  area.merge(state.current);
  area.merge(state.previous);
  const std::uint64_t lit_total = batch_lit + state.current_lit + state.previous_lit;
  if (area.valid && lit_total >= kMinFootprintPoints) {
    result.footprint_diagonal = std::hypot(area.max_x - area.min_x, area.max_y - area.min_y);
  }
  if (result.footprint_diagonal < config.min_footprint) {
    result.dimmed = true;
    for (LaserPoint& p : points) {
      p.r = dim(p.r, config.dim_factor);
      p.g = dim(p.g, config.dim_factor);
      p.b = dim(p.b, config.dim_factor);
      p.intensity = dim(p.intensity, config.dim_factor);
    }
  }

  const float far_sq = config.far_step_scale * config.far_step_scale * config.dwell_step_sq;
  std::uint64_t near_run = state.near_run;
  std::uint64_t far_run = state.far_run;
  std::optional<LaserPoint> before = state.last_point;
  for (LaserPoint& p : points) {
    const LaserPoint here = p;
    if (here.is_blank()) {
      near_run = 0;
      far_run = 0;
    } else if (before) {
      const float dx = here.x - before->x;
      const float dy = here.y - before->y;
      const float d2 = dx * dx + dy * dy;
      near_run = d2 < config.dwell_step_sq ? near_run + 1 : 0;
      far_run = d2 < far_sq ? far_run + 1 : 0;
      if (near_run >= config.dwell_run_near || far_run >= config.dwell_run_far) {
        p.r = p.g = p.b = p.intensity = 0;
        ++result.blanked_static;
      }
    }
    before = here;
  }
  result.near_run = near_run;
  result.far_run = far_run;

  if (batch_lit > 0) {
    state.current.merge(batch);
    state.current_lit = saturating_add(state.current_lit, batch_lit);
  }
  state.current_samples = saturating_add(state.current_samples, points.size());
  if (state.current_samples >= std::max<std::uint32_t>(window / 2, 1)) {
    state.previous = state.current;
    state.previous_lit = state.current_lit;
    state.current = LitWindow{};
    state.current_lit = 0;
    state.current_samples = 0;
  }
  return result;
}

}  // namespace quorvexia::engine::pipeline
