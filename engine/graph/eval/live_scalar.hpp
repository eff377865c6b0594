// What the node-graph editor shows next to each node after a tick: the
// frames, scalar values and envelope progress left in an evaluator's caches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <variant>

#include "engine/graph/compiled/compiled_graph.hpp"
#include "engine/graph/eval/eval_sources.hpp"
#include "engine/graph/scalar/scalar.hpp"

namespace quorvexia::engine::graph {

// The displayed value of one scalar output.
struct LiveScalar {
  struct Value {
    float value = 0.0f;
    friend bool operator==(const Value&, const Value&) = default;
  };
  // A per-point output whose points differ: its range and 32 samples.
  struct Range {
    float min = 0.0f;
    float max = 0.0f;
    std::array<float, 32> samples{};
    friend bool operator==(const Range&, const Range&) = default;
  };
  std::variant<Value, Range> value;
  friend bool operator==(const LiveScalar&, const LiveScalar&) = default;

  static LiveScalar of(const Scalar& s);
};

// (stable id, output port index).
struct OutputRef {
  std::uint64_t stable_id = 0;
  std::size_t port = 0;
  friend bool operator==(const OutputRef&, const OutputRef&) = default;
};
struct OutputRefHash {
  std::size_t operator()(const OutputRef& r) const noexcept {
    return FastIdHash{}(r.stable_id * 31 + r.port);
  }
};

using ScalarSnapshot = std::unordered_map<OutputRef, LiveScalar, OutputRefHash>;
using FrameSnapshot = std::unordered_map<std::uint64_t, Frame, FastIdHash>;

struct GraphPreview {
  ScalarSnapshot scalars;
  FrameSnapshot frames;
  std::unordered_map<std::uint64_t, float, FastIdHash> envelope_progress;  // 0..1
};

}  // namespace quorvexia::engine::graph
