#include "engine/graph/model/rate_wiring.hpp"

#include <array>
#include <ostream>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/graph/model/graph_internal.hpp"

namespace quorvexia::engine::graph {

namespace {

template <class K, class... Ks>
constexpr bool is_one_of_v = (std::is_same_v<K, Ks> || ...);

// ---- input rates -------------------------------------------------------------------

enum class InMode : std::uint8_t { AllPoint, Listed, AllFrame };
struct InRule {
  InMode mode = InMode::AllFrame;
  std::span<const std::string_view> point_keys = {};  // for Listed: the per-point inputs
};

constexpr std::array<std::string_view, 3> kRandomPoint{"position", "min", "max"};
constexpr std::array<std::string_view, 2> kScalePoint{"scale_x", "scale_y"};
constexpr std::array<std::string_view, 2> kStarPoint{"size", "depth"};
constexpr std::array<std::string_view, 1> kSizePoint{"size"};
constexpr std::array<std::string_view, 1> kLevelPoint{"level"};
constexpr std::array<std::string_view, 1> kColorPoint{"color"};
constexpr std::array<std::string_view, 2> kNoisePoint{"detail", "level"};
constexpr std::array<std::string_view, 1> kOffsetPoint{"offset"};

template <class K>
constexpr InRule in_rule() {
  using namespace kinds;
  if constexpr (is_one_of_v<K, Oscillator, Envelope, AudioInput, Add, Subtract, Multiply, Divide, MultiplyAdd,
                            ParametricCurve, Circle, Wave, Spiral, WaveformTunnel, CameraProjection,
                            kinds::Color, ToChannelsRgb, Sin, Cos, Abs, Power, Min, Max, Mod, Clamp, Mix,
                            MapRange, Remap, FromPolar, ToPolar, ScalarSwitch>)
    return {InMode::AllPoint};
  else if constexpr (std::is_same_v<K, Random>)
    return {InMode::Listed, kRandomPoint};
  else if constexpr (std::is_same_v<K, Square>)
    return {InMode::Listed, kScalePoint};
  else if constexpr (std::is_same_v<K, Star>)
    return {InMode::Listed, kStarPoint};
  else if constexpr (is_one_of_v<K, Polygon, Rose, Spirograph, Rosette, Line>)
    return {InMode::Listed, kSizePoint};
  else if constexpr (std::is_same_v<K, SpectrumBars>)
    return {InMode::Listed, kLevelPoint};
  else if constexpr (is_one_of_v<K, Dotter, Colorize>)
    return {InMode::Listed, kColorPoint};
  else if constexpr (std::is_same_v<K, Noise>)
    return {InMode::Listed, kNoisePoint};
  else if constexpr (std::is_same_v<K, Phasor>)
    return {InMode::Listed, kOffsetPoint};
  else
    // Sequencer, Counter, the controller inputs, solids, media, Text, Draw,
    // TrimPath, Duplicator, Bpm, LaserIndex, Timecode, LaserChase, Merge,
    // FrameSwitch, Brightness, Output, Note.
    return {InMode::AllFrame};
}

// ---- output rates ------------------------------------------------------------------

template <class K>
constexpr std::optional<OutputRate> out_rule(const K& k) {
  using namespace kinds;
  if constexpr (is_one_of_v<K, Oscillator, Noise>)
    return OutputRate::Point;
  else if constexpr (std::is_same_v<K, AudioInput>)
    return k.params.mode == clip::AudioOutputMode::Loudness ? OutputRate::Inputs : OutputRate::Point;
  else if constexpr (is_one_of_v<K, Envelope, Random, Add, Subtract, Multiply, Divide, MultiplyAdd,
                                 kinds::Color, ToChannelsRgb, Phasor, Sin, Cos, Abs, Power, Min, Max, Mod,
                                 Clamp, Mix, MapRange, Remap, FromPolar, ToPolar, ScalarSwitch>)
    return OutputRate::Inputs;
  else if constexpr (is_one_of_v<K, Sequencer, Counter, DmxInput, OscInput, MidiInput, Bpm, LaserIndex,
                                 Timecode, LaserChase>)
    return OutputRate::Frame;
  else
    return std::nullopt;
}

// Looks a node up by stable id through a prebuilt index.
struct NodeFinder {
  const NodeList& nodes;
  model_detail::FirstIndex index;

  explicit NodeFinder(const NodeList& list) : nodes(list), index(model_detail::first_index_by_id(list)) {}
  const NodeSpec* find(std::uint64_t id) const {
    const std::size_t* i = model_detail::find_index(index, id);
    return i ? &nodes[*i] : nullptr;
  }
};

// Searches upstream for the node that makes (id, output key) vary per
// point. Depth first, inputs in key order, the first answer wins; the
// visited set stops revisits (and so cycles). Runs on an explicit stack.
std::optional<RateOrigin> find_origin(const NodeFinder& finder, std::uint64_t start_id,
                                      std::string_view start_key,
                                      std::unordered_set<std::uint64_t>& visited) {
  struct Frame {
    const NodeSpec* node;
    InputMap::const_iterator next;
  };
  std::vector<Frame> stack;
  std::optional<RateOrigin> answer;

  // Enters a node; true when it is the answer.
  auto enter = [&](std::uint64_t id, std::string_view key) {
    const NodeSpec* node = finder.find(id);
    if (!node) return false;
    if (!visited.insert(id).second) return false;
    const auto rate = schema::rate::output_rate(node->kind, key);
    if (rate == OutputRate::Point) {
      answer = RateOrigin{id, node->kind.title()};
      return true;
    }
    if (rate == OutputRate::Inputs) stack.push_back({node, node->inputs.begin()});
    return false;
  };

  if (enter(start_id, start_key)) return answer;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.node->inputs.end()) {
      stack.pop_back();
      continue;
    }
    const auto& [key, binding] = *top.next;
    const NodeSpec* node = top.node;
    ++top.next;  // `top` may move once enter() pushes
    if (!binding.connection) continue;
    if (schema::rate::input_rate(node->kind, key) != InputRate::Point) continue;
    if (enter(binding.connection->from_node, binding.connection->from_port)) return answer;
  }
  return std::nullopt;
}

}  // namespace

namespace schema::rate {

std::optional<InputRate> input_rate(const NodeKind& kind, std::string_view key) {
  const NodeSchema schema = schema_for(kind);
  const auto index = schema.input_index(key);
  if (!index || schema.inputs[*index].port_type == PortType::Frame) return std::nullopt;
  const InRule rule =
      std::visit([](const auto& k) { return in_rule<std::remove_cvref_t<decltype(k)>>(); }, kind.variant());
  switch (rule.mode) {
    case InMode::AllPoint:
      return InputRate::Point;
    case InMode::AllFrame:
      return InputRate::Frame;
    case InMode::Listed:
      for (std::string_view k : rule.point_keys)
        if (k == key) return InputRate::Point;
      return InputRate::Frame;
  }
  return InputRate::Frame;
}

std::optional<OutputRate> output_rate(const NodeKind& kind, std::string_view key) {
  const NodeSchema schema = schema_for(kind);
  const auto index = schema.output_index(key);
  if (!index || schema.outputs[*index].port_type == PortType::Frame) return std::nullopt;
  return std::visit([](const auto& k) { return out_rule(k); }, kind.variant());
}

}  // namespace schema::rate

std::optional<RateOrigin> NodeGraph::per_point_origin(std::uint64_t stable_id, std::string_view output_key,
                                                      std::unordered_set<std::uint64_t>& visited) const {
  const NodeFinder finder(nodes_.get());
  return find_origin(finder, stable_id, output_key, visited);
}

std::vector<FrameRateWiring> NodeGraph::frame_rate_wirings() const {
  std::vector<FrameRateWiring> warnings;
  const NodeFinder finder(nodes_.get());
  std::unordered_set<std::uint64_t> visited;
  for (const NodeSpec& node : nodes_) {
    for (const auto& [key, binding] : node.inputs) {
      if (!binding.connection) continue;
      if (schema::rate::input_rate(node.kind, key) != InputRate::Frame) continue;
      const Connection& wire = *binding.connection;
      visited.clear();
      const auto origin = find_origin(finder, wire.from_node, wire.from_port, visited);
      if (!origin) continue;
      const NodeSpec* source = finder.find(wire.from_node);
      if (!source) continue;
      FrameRateWiring w;
      w.node_stable_id = node.stable_id;
      w.node_title = node.kind.title();
      w.input_key = key;
      w.source_stable_id = wire.from_node;
      w.source_title = source->kind.title();
      w.source_output_key = wire.from_port;
      if (origin->stable_id != wire.from_node) w.origin = origin;
      warnings.push_back(std::move(w));
    }
  }
  return warnings;
}

std::string FrameRateWiring::message() const {
  std::string out = "node " + std::to_string(node_stable_id) + " (" + std::string(node_title) + ") input " +
                    input_key + " is read once per frame, but node " + std::to_string(source_stable_id) +
                    " (" + std::string(source_title) + ") output " + source_output_key + " varies per point";
  if (origin)
    out += " (from node " + std::to_string(origin->stable_id) + " (" + std::string(origin->title) + "))";
  out +=
      ", so only its value at the frame's first point is used; to change it over time wire a Phasor or BPM's "
      "beat "
      "phase instead";
  return out;
}

std::ostream& operator<<(std::ostream& os, const FrameRateWiring& w) { return os << w.message(); }

}  // namespace quorvexia::engine::graph
