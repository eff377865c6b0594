// Energy safety: a beam that stays on one spot is blanked, and a beam whose
// recent lit output covers only a tiny area is dimmed. Runs over each batch
// of points on its way to a DAC, with state carried between batches.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "engine/laser/laser_point.hpp"

namespace quorvexia::engine::pipeline {

struct EnergySafetyConfig {
  std::uint64_t dwell_run_near = 10;  // blank from the 10th step shorter than the near radius
  std::uint64_t dwell_run_far = 30;   // ... or the 30th shorter than the far radius
  float dwell_step_sq = 1e-8f;        // near radius squared (1e-4 units)
  float far_step_scale = 2.0f;        // far radius = this times the near radius
  float min_footprint = 0.015f;       // lit-area diagonal below which the beam is dimmed
  float dim_factor = 0.25f;
  float footprint_window_s = 0.05f;
};

// Bounding box of lit points over part of the footprint window.
struct LitWindow {
  bool valid = false;
  float min_x = 0.0f;
  float min_y = 0.0f;
  float max_x = 0.0f;
  float max_y = 0.0f;

  void include(float x, float y);
  void merge(const LitWindow& other);
};

struct EnergyState {
  std::uint64_t near_run = 0;
  std::uint64_t far_run = 0;
  LitWindow current;
  LitWindow previous;
  std::uint32_t current_lit = 0;
  std::uint32_t current_samples = 0;
  std::uint32_t previous_lit = 0;
  std::optional<LaserPoint> last_point;
  std::uint64_t chunk_count = 0;  // kept by the safety filter

  // A stream restart: the carried runs and the lit-area measurement are
  // cleared; the batch count and the remembered last point stay.
  void reset();
};

struct EnergySafetyResult {
  std::uint64_t blanked_static = 0;
  std::uint64_t near_run = 0;
  std::uint64_t far_run = 0;
  float footprint_diagonal = std::numeric_limits<float>::max();
  bool dimmed = false;
};

// The caller stores the returned runs and the batch's last point back into
// the state for the next batch.
EnergySafetyResult apply_energy_safety(std::span<LaserPoint> points, std::uint32_t pps, EnergyState& state,
                                       const EnergySafetyConfig& config);

}  // namespace quorvexia::engine::pipeline
