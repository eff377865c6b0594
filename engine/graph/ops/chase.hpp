// The Laser Chase node's brightness: which laser of a group is lit as a
// phase moves across the lasers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/graph/node_enums.hpp"
#include "engine/util/rng.hpp"

namespace quorvexia::engine::graph {

// Order of the lasers for the Random direction of one chase node, and the
// generator it is shuffled with. The evaluator seeds each node's state from
// its own seed and the node's stable id, so a graph instance repeats its
// orders for the same seed and ticks, and instances share nothing.
struct ChaseRandomState {
  std::optional<std::uint32_t> last_slot;
  std::vector<std::uint32_t> order;  // a permutation of 0..count-1; empty when new
  Rng rng;

  // Puts the list in a uniformly random order (Fisher-Yates), drawing from
  // this state's generator.
  void shuffle(std::span<std::uint32_t> list);
};

// The chase head position in [0, 1] for a phase and direction.
float apply_chase_direction(ChaseDirection direction, std::uint32_t laser_count, ChaseRandomState& state,
                            float phase);

// Brightness in [0, 1] of laser i of c (c >= 2) with the head at position p,
// lit over `width` lasers with a linear falloff of fade * width / 2 outside.
float chase_laser_opacity(std::uint32_t index, std::uint32_t count, float position, float width, float fade);

// The node's output: 1 with fewer than two lasers (the state is untouched).
float laser_chase_brightness(ChaseDirection direction, std::uint32_t laser_index, std::uint32_t laser_count,
                             ChaseRandomState& state, float phase, float width, float fade);

}  // namespace quorvexia::engine::graph
