// The preset record, its lenient compilation, the builder, the modulator
// source nodes and the modulated input.
#include "engine/graph/presets/preset_graph.hpp"

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/clip/param_metadata.hpp"

namespace quorvexia::engine::graph {

PresetGraph::PresetGraph() = default;
PresetGraph::PresetGraph(const PresetGraph&) = default;
PresetGraph::PresetGraph(PresetGraph&&) noexcept = default;
PresetGraph& PresetGraph::operator=(const PresetGraph&) = default;
PresetGraph& PresetGraph::operator=(PresetGraph&&) noexcept = default;
PresetGraph::~PresetGraph() = default;

std::expected<const CompiledGraph*, GraphError> PresetGraph::compiled_lenient() {
  if (compiled && compiled->refresh_defaults_from(graph)) return &*compiled;
  if (auto valid = graph.validate(); !valid && !valid.error().is<GraphError::CycleDetected>()) {
    return std::unexpected(std::move(valid.error()));
  }
  auto resolved = CompiledGraph::resolve(graph);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  compiled = std::move(*resolved);
  return &*compiled;
}

// ---- builder ----------------------------------------------------------------------

std::size_t GraphBuilder::add_node(NodeKind kind, std::uint64_t stable_id) {
  nodes.push_back(NodeSpec::defaults_for(std::move(kind), stable_id, NodePosition{0.0f, 0.0f}));
  ++next_id;
  return nodes.size() - 1;
}

namespace {

NodeSpec* first_with_id(NodeList& nodes, std::uint64_t stable_id) {
  for (auto& node : nodes) {
    if (node.stable_id == stable_id) return &node;
  }
  return nullptr;
}

}  // namespace

void GraphBuilder::set_input(std::uint64_t stable_id, std::string_view key, float value) {
  NodeSpec* node = first_with_id(nodes, stable_id);
  if (node == nullptr) return;
  if (auto it = node->inputs.find(key); it != node->inputs.end()) it->second.default_value = value;
}

void GraphBuilder::connect_input(NodeList& nodes, std::uint64_t target_id, std::string_view target_key,
                                 std::uint64_t source_id, std::string_view source_key) {
  NodeSpec* node = first_with_id(nodes, target_id);
  if (node == nullptr) return;
  if (auto it = node->inputs.find(target_key); it != node->inputs.end()) {
    it->second.connection = Connection{source_id, std::string(source_key)};
  }
}

// ---- polarity ---------------------------------------------------------------------

bool is_bipolar(const clip::Modulator& modulator) {
  switch (modulator.mode) {
    case clip::ModulatorType::Oscillator:
    case clip::ModulatorType::Noise:
      return true;
    case clip::ModulatorType::Sequencer:
      return modulator.sequencer_params.bipolar;
    case clip::ModulatorType::Audio:
    case clip::ModulatorType::Envelope:
      return false;
  }
  return false;
}

bool source_is_bipolar(std::span<const clip::Modulator> modulators, std::uint64_t id) {
  for (const auto& m : modulators) {
    if (m.id == id) return is_bipolar(m);
  }
  return false;
}

std::vector<BakedPolarity> baked_source_polarity(const clip::ClipModulationState& modulation) {
  std::vector<BakedPolarity> out;
  for (const auto& routing : modulation.routings) {
    if (!routing.curve && !routing.invert) continue;
    if (routing.target.param == clip::ParameterType::EnvelopeHit) continue;
    for (const auto& m : modulation.modulators) {
      if (m.id == routing.source_id) {
        out.push_back(BakedPolarity{m.id, is_bipolar(m)});
        break;
      }
    }
  }
  return out;
}

// ---- modulator source nodes -------------------------------------------------------

namespace {

float phase_turns(float degrees) {
  return degrees / clip::metadata(clip::ParameterType::OscPhase).graph_scale;
}

}  // namespace

IdIndexMap build_modulator_source_nodes(GraphBuilder& builder, std::span<const clip::Modulator> modulators,
                                        IdIndexMap& nodes_a, IdIndexMap& nodes_b) {
  IdIndexMap phasors;
  for (const auto& m : modulators) {
    std::size_t node = 0;
    switch (m.mode) {
      case clip::ModulatorType::Oscillator: {
        const clip::Oscillator& osc = m.oscillator;
        const std::size_t phasor = builder.add_node(
            kinds::Phasor{
                .bpm_sync = osc.phase_bpm_sync, .bpm_sync_rate = osc.phase_bpm_sync_rate, .unbounded = false},
            m.id | kModulatorPhasorBits);
        builder.set_input_at(phasor, "speed_hz", osc.phase_speed_hz);
        builder.set_input_at(phasor, "spread", osc.spread);
        phasors.insert_or_assign(m.id, phasor);
        node = builder.add_node(kinds::Oscillator{.waveform = osc.waveform}, m.id);
        builder.set_input_at(node, "cycles", osc.cycles);
        builder.set_input_at(node, "phase_offset", phase_turns(osc.phase_offset));
        builder.set_input_at(node, "level", osc.level);
        builder.set_input_at(node, "exponent", osc.exponent);
        builder.set_input_at(node, "pulse_width", osc.pulse_width);
        builder.connect(node, "phase", phasor, "out");
        break;
      }
      case clip::ModulatorType::Audio:
        node = builder.add_node(kinds::AudioInput{.params = m.audio_params}, m.id);
        break;
      case clip::ModulatorType::Envelope:
        node =
            builder.add_node(kinds::Envelope{.params = m.envelope_params, .width = kDefaultNodeWidth}, m.id);
        builder.set_input_at(node, "duration", m.envelope_params.duration);
        break;
      case clip::ModulatorType::Sequencer:
        node = builder.add_node(kinds::Sequencer{.params = m.sequencer_params, .width = kDefaultNodeWidth},
                                m.id);
        break;
      case clip::ModulatorType::Noise:
        node = builder.add_node(kinds::Noise{.sync_across_lasers = m.noise_params.sync_across_lasers}, m.id);
        builder.set_input_at(node, "detail", m.noise_params.detail);
        builder.set_input_at(node, "speed", m.noise_params.speed);
        builder.set_input_at(node, "level", m.noise_params.level);
        builder.set_input_at(node, "seed", static_cast<float>(m.noise_params.seed));
        break;
    }
    nodes_a.insert_or_assign(m.id, node);
    nodes_b.insert_or_assign(m.id, node);
  }
  return phasors;
}

// ---- modulated input --------------------------------------------------------------

void add_modulated_input(GraphBuilder& builder, SimpleGraphBindings& bindings,
                         const ModulationContext& context, const clip::ModulationTarget& target,
                         std::size_t target_node, std::string_view key, float base) {
  const bool hit = target.param == clip::ParameterType::EnvelopeHit;
  const clip::ModulationRouting* routing = nullptr;
  std::size_t source = 0;
  if (auto r = context.routings.find(target); r != context.routings.end()) {
    if (auto s = context.modulator_nodes.find(r->second->source_id); s != context.modulator_nodes.end()) {
      routing = r->second;
      source = s->second;
    }
  }
  if (routing == nullptr) {
    if (!hit) {
      bindings.base_values.insert_or_assign(
          target, BaseValueInput{std::string(key), builder.nodes[target_node].stable_id, 0.0f});
    }
    return;
  }

  const NodeSchema source_schema = schema_for(builder.nodes[source].kind);
  std::string_view port =
      source_schema.outputs.empty() ? std::string_view("out") : source_schema.outputs[0].key;
  if (hit) {
    builder.connect(target_node, key, source, port);
    return;
  }

  const clip::ParameterMetadata meta = clip::metadata(target.param);
  const float z = (meta.max - meta.min) / meta.graph_scale * routing->amount;
  const bool bipolar = source_is_bipolar(context.modulators, routing->source_id);
  float offset = 0.0f;
  float scale = z;
  if (routing->invert) {
    scale = -z;
    if (!bipolar) offset = z;
  }

  if (routing->curve) {
    bindings.remap_sources.insert_or_assign(target, RemapSource{source, bipolar});
    const std::size_t remap = builder.add_generic(
        kinds::Remap{.curve = *routing->curve, .bipolar = bipolar, .width = kDefaultNodeWidth});
    builder.connect(remap, "value", source, port);
    source = remap;
    port = "out";
  }

  const std::size_t multiply_add = builder.add_generic(kinds::MultiplyAdd{});
  bindings.modulated_inputs.insert_or_assign(target, multiply_add);
  builder.connect(multiply_add, "value", source, port);
  builder.set_input_at(multiply_add, "multiply", scale);
  builder.set_input_at(multiply_add, "add", base + offset);
  builder.connect(target_node, key, multiply_add, "out");
  bindings.base_values.insert_or_assign(target,
                                        BaseValueInput{"add", builder.nodes[multiply_add].stable_id, offset});
}

}  // namespace quorvexia::engine::graph
