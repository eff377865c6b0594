// The state stateful node kinds keep from tick to tick, owned by the
// evaluator of one graph instance and keyed by stable id (and, where the
// kind runs per laser, by laser), so it survives recompilation.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "engine/graph/compiled/compiled_graph.hpp"
#include "engine/graph/ops/blend.hpp"
#include "engine/graph/ops/chase.hpp"
#include "engine/graph/ops/counter.hpp"
#include "engine/graph/ops/envelope.hpp"
#include "engine/graph/ops/noise.hpp"
#include "engine/graph/ops/phasor.hpp"
#include "engine/graph/ops/random.hpp"

namespace quorvexia::engine::graph {

// Per-laser state keys.
struct RandomStateKey {
  std::uint64_t stable_id = 0;
  bool flag = false;
  std::uint32_t laser_index = 0;
  friend bool operator==(const RandomStateKey&, const RandomStateKey&) = default;
};
struct CounterStateKey {
  std::uint64_t stable_id = 0;
  CountOn count_on = CountOn::Beat;
  std::uint32_t laser_index = 0;
  friend bool operator==(const CounterStateKey&, const CounterStateKey&) = default;
};
struct MorphTrackKey {
  std::uint64_t stable_id = 0;
  std::uint32_t laser_index = 0;
  friend bool operator==(const MorphTrackKey&, const MorphTrackKey&) = default;
};
struct LaserStateKeyHash {
  std::size_t operator()(const MorphTrackKey& k) const noexcept {
    return FastIdHash{}(k.stable_id ^ (std::uint64_t{k.laser_index} << 1));
  }
  std::size_t operator()(const RandomStateKey& k) const noexcept {
    return FastIdHash{}(k.stable_id ^ (std::uint64_t{k.laser_index} << 1) ^ (k.flag ? 1u : 0u));
  }
  std::size_t operator()(const CounterStateKey& k) const noexcept {
    return FastIdHash{}(k.stable_id ^ (std::uint64_t{k.laser_index} << 8) ^
                        static_cast<std::uint64_t>(k.count_on));
  }
};

template <class V>
using ByStableId = std::unordered_map<std::uint64_t, V, FastIdHash>;

struct NodeStates {
  ByStableId<EnvelopeState> envelopes;
  ByStableId<double> envelope_triggers;  // pending trigger times
  ByStableId<PhasorState> phasors;
  ByStableId<NoiseState> noises;
  std::unordered_map<RandomStateKey, RandomTriggerState, LaserStateKeyHash> randoms;
  ByStableId<ChaseRandomState> chases;
  std::unordered_map<CounterStateKey, CounterState, LaserStateKeyHash> counters;
  std::unordered_map<MorphTrackKey, MorphTrack, LaserStateKeyHash> morph_tracks;
  // What the MIDI-input nodes have logged, by (node position, key) packed
  // into one integer: the last sequence number of a hit, and misses.
  ByStableId<std::uint64_t> midi_hits_logged;
  std::unordered_set<std::uint64_t, FastIdHash> midi_misses_logged;
  // Whether this instance has warned that a frame went past the point budget.
  bool frame_budget_warned = false;
};

}  // namespace quorvexia::engine::graph
