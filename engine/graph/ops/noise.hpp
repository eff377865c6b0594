// The Noise node: smooth three-dimensional gradient noise sampled on a
// circle that travels along the third axis with time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/graph/ops/point_values.hpp"

namespace quorvexia::engine::graph {

// The reference permutation of 0..255 written twice.
extern const std::array<std::uint8_t, 512> PERM;
// The twelve gradient directions.
extern const std::array<std::array<float, 3>, 12> GRAD;

// Running state of one Noise node. The travelled distance is kept in 64 bits
// so that slow noise keeps moving after days of running; it wraps at one
// million.
struct NoiseState {
  double last_time = 0.0;  // clock time of the previous advance (seconds)
  double z = 0.0;          // distance along the third axis, in [0, 1 000 000)

  static NoiseState fresh(double time_seconds) { return NoiseState{time_seconds, 0.0}; }
};

struct NoiseOffsets {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Seed offsets, each in [0, 1000).
NoiseOffsets seed_offset_3d(std::uint32_t seed);

// Improved gradient noise, roughly in [-1, 1], 0 at every lattice point.
float perlin3d(float x, float y, float z);

// 50 * v^3: the shaping of the `detail` and `speed` inputs.
float noise_shape(float v);

// The seed input as an unsigned integer (truncated, negative and NaN to 0),
// plus the laser index unless the lasers are kept in sync.
std::uint32_t noise_seed(float seed_input, std::uint32_t laser_index, bool sync_across_lasers);

// Moves the state along the third axis by the elapsed time (never negative)
// times the time scale and the shaped speed.
void advance_noise(NoiseState& state, double time_seconds, float time_scale, float shaped_speed);

// The third noise coordinate for the travelled distance plus the seed
// offset, reduced by the lattice period (256) in 64 bits before it is
// rounded, so it keeps full precision at any distance.
float noise_z_coordinate(double z, float seed_offset_z);

// Everything a Noise node evaluation reads besides its state.
struct NoiseInputs {
  PointValues detail;  // at the point count
  PointValues level;   // at the point count
  float speed = 0.0f;  // once per frame
  float seed = 0.0f;   // once per frame
};

struct NoiseContext {
  double time_seconds = 0.0;
  float time_scale = 1.0f;
  std::uint32_t laser_index = 0;
  std::optional<float> point_position;
};

// Evaluates a Noise node for `count` points. Returns the single value when
// the result is uniform (detail uniform and exactly 0, level uniform);
// otherwise fills `out` with `count` values and returns none.
std::optional<float> eval_noise(const NoiseInputs& in, std::size_t count, bool sync_across_lasers,
                                const NoiseContext& ctx, NoiseState& state, std::vector<float>& out);

}  // namespace quorvexia::engine::graph
