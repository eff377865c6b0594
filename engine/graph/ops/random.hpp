// The 32-bit integer hash behind every repeatable pseudo-random value of the
// node graph, and the Random node: a repeating random sequence that advances
// with its position input and with trigger hits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/graph/node_enums.hpp"
#include "engine/graph/ops/point_values.hpp"

namespace quorvexia::engine::graph {

// x ^= x >> 16; x *= 0x45D9F3B; x ^= x >> 16; x *= 0x45D9F3B; x ^= x >> 16.
constexpr std::uint32_t hash32(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x45D9F3Bu;
  x ^= x >> 16;
  x *= 0x45D9F3Bu;
  x ^= x >> 16;
  return x;
}

// The series key of a node: h(h(low 32 bits of id) ^ high 32 bits of id).
constexpr std::uint32_t stable_id_key(std::uint64_t stable_id) {
  return hash32(hash32(static_cast<std::uint32_t>(stable_id)) ^ static_cast<std::uint32_t>(stable_id >> 32));
}

// A hash value as a float in [0, 1] (h * 2^-32 in 32 bits).
constexpr float hash_unit(std::uint32_t h) { return static_cast<float>(h) * 2.3283064365386963e-10f; }

// A value of the node's sequence at position x (in [0, 1)): held through each
// whole step with smooth 0, gliding to the next step's value during the
// first `smooth` of the step otherwise. Repeats every effective_steps.
float random_unit(const RandomParams& params, std::uint64_t stable_id, std::uint32_t seed, double x,
                  float smooth);

// The seed input rounded to an integer and reduced to 0..99999 (NaN is 0),
// plus the laser index unless the lasers share one sequence.
std::uint32_t random_seed(float seed_input, std::uint32_t laser_index, bool sync_across_lasers);

// Trigger hits of one Random node on one laser.
struct RandomTriggerState {
  std::uint64_t hits = 0;
  bool trigger_high = false;

  // A trigger that is already high when the node first runs does not count.
  static RandomTriggerState fresh(float trigger) { return RandomTriggerState{0, trigger >= 0.5f}; }

  // Counts a rising trigger; returns the hits so far.
  std::uint64_t observe(float trigger);
};

// Everything a Random node evaluation reads besides its state.
struct RandomInputs {
  PointValues position;
  double position_precise = 0.0;  // 64-bit value of a uniform position
  PointValues min;
  PointValues max;
  float smooth = 0.0f;
  float seed = 0.0f;
  float trigger = 0.0f;
};

// Evaluates a Random node for `count` points. Returns the single value when
// position, min and max are all uniform; otherwise fills `out` with `count`
// values and returns none.
std::optional<float> eval_random(const RandomParams& params, std::uint64_t stable_id, const RandomInputs& in,
                                 std::size_t count, std::uint32_t laser_index, RandomTriggerState& state,
                                 std::vector<float>& out);

}  // namespace quorvexia::engine::graph
