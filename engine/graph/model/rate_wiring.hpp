// Rates of scalar ports and the warnings about per-point values wired into
// once-per-frame inputs.
//
// A graph is evaluated once per frame, but a scalar can vary along the
// frame's points. Each scalar (or colour) input is read per point or once
// per frame; each scalar output varies per point, once per frame, or exactly
// when one of its per-point inputs does. A wire from a per-point value into
// a per-frame input is legal but only its first point's value is used; the
// control API shows those wires as warnings.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "engine/graph/model/node_graph.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/graph/port_rate.hpp"

namespace quorvexia::engine::graph {

namespace schema::rate {

// None when the kind has no input with that key or it is a frame input.
std::optional<InputRate> input_rate(const NodeKind& kind, std::string_view key);
// None when the kind has no output with that key or it is a frame output.
std::optional<OutputRate> output_rate(const NodeKind& kind, std::string_view key);

}  // namespace schema::rate

// The node that makes a value vary per point.
struct RateOrigin {
  std::uint64_t stable_id = 0;
  std::string_view title;  // kind title
  friend bool operator==(const RateOrigin&, const RateOrigin&) = default;
};

// One per-point value wired into a once-per-frame input.
struct FrameRateWiring {
  std::uint64_t node_stable_id = 0;  // the consumer
  std::string_view node_title;
  std::string input_key;
  std::uint64_t source_stable_id = 0;
  std::string_view source_title;
  std::string source_output_key;
  // Present only when the per-point origin is not the source itself.
  std::optional<RateOrigin> origin;

  // "node 5 (Polygon) input sides is read once per frame, but node 3
  // (Oscillator) output out varies per point, so only its value at the
  // frame's first point is used; ..."
  std::string message() const;

  friend bool operator==(const FrameRateWiring&, const FrameRateWiring&) = default;
};

std::ostream& operator<<(std::ostream& os, const FrameRateWiring& w);

}  // namespace quorvexia::engine::graph
