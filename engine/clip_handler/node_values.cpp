// Node values, scalar previews and the read-outs of modulated values,
// curve positions and envelope phases.
#include "engine/clip_handler/node_values.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/clip/param_metadata.hpp"
#include "engine/graph/ops/envelope.hpp"

namespace quorvexia::engine::clip_handler {

namespace {

std::shared_ptr<const graph::ScalarSnapshot> empty_scalars() {
  return std::make_shared<const graph::ScalarSnapshot>();
}
std::shared_ptr<const graph::FrameSnapshot> empty_frames() {
  return std::make_shared<const graph::FrameSnapshot>();
}

// The snapshot value of output 0 of the preset node at `index`; null when
// the index is past the node list or the node has no value this tick.
const graph::LiveScalar* output_value(const graph::PresetGraph& preset, const NodeValues& values,
                                      std::size_t index) {
  const auto& nodes = preset.graph.nodes();
  if (index >= nodes.size() || !values.scalars || values.scalars->empty()) return nullptr;
  const auto it = values.scalars->find(graph::OutputRef{nodes[index].stable_id, 0});
  return it == values.scalars->end() ? nullptr : &it->second;
}

graph::LiveScalar in_parameter_units(const graph::LiveScalar& value, clip::ParameterType param) {
  const clip::ParameterMetadata meta = clip::metadata(param);
  const auto convert = [&meta](float v) { return meta.apply_bounds(v * meta.graph_scale); };
  if (const auto* single = std::get_if<graph::LiveScalar::Value>(&value.value)) {
    return graph::LiveScalar{graph::LiveScalar::Value{convert(single->value)}};
  }
  const auto& range = std::get<graph::LiveScalar::Range>(value.value);
  graph::LiveScalar::Range out;
  out.min = convert(range.min);
  out.max = convert(range.max);
  float low = std::min(out.min, out.max);
  float high = std::max(out.min, out.max);
  for (std::size_t i = 0; i < range.samples.size(); ++i) {
    out.samples[i] = convert(range.samples[i]);
    low = std::min(low, out.samples[i]);
    high = std::max(high, out.samples[i]);
  }
  if (low == high) return graph::LiveScalar{graph::LiveScalar::Value{low}};
  out.min = low;
  out.max = high;
  return graph::LiveScalar{out};
}

float first_value(const graph::LiveScalar& value) {
  if (const auto* single = std::get_if<graph::LiveScalar::Value>(&value.value)) return single->value;
  return std::get<graph::LiveScalar::Range>(value.value).samples[0];
}

std::optional<float> phase_of(const graph::Evaluator& evaluator, std::uint64_t id, float duration, float t) {
  const graph::EnvelopeState* state = evaluator.envelope_state(id);
  if (state == nullptr || !(duration > 0.0f) || state->stage != graph::EnvelopeStage::Running)
    return std::nullopt;
  return std::clamp((t - static_cast<float>(state->start_time)) / duration, 0.0f, 1.0f);
}

}  // namespace

// ---- node values ----

NodeValues::NodeValues() : scalars(empty_scalars()), frames(empty_frames()) {}

void NodeValues::refresh(const graph::Evaluator& evaluator, const graph::NodeList* nodes) {
  if (nodes != nullptr) {
    scalars = std::make_shared<const graph::ScalarSnapshot>(evaluator.scalar_value_snapshot(*nodes));
    frames = std::make_shared<const graph::FrameSnapshot>(evaluator.frame_value_snapshot(*nodes));
    return;
  }
  if (!scalars || !scalars->empty()) scalars = empty_scalars();
  if (!frames || !frames->empty()) frames = empty_frames();
}

// ---- previews ----

const ScalarPreviews& empty_scalar_previews() {
  static const ScalarPreviews empty;
  return empty;
}

namespace {

// Calls f(key, node) for every preview of the preset: the connected axes of
// its lissajous curve, then every oscillator and noise modulator it has a
// node for.
template <class F>
void for_each_preview_target(const graph::PresetGraph& preset, const clip::ClipModulationState& modulation,
                             F&& f) {
  const auto& nodes = preset.graph.nodes();
  if (preset.curve_node && *preset.curve_node < nodes.size()) {
    constexpr std::pair<std::string_view, ScalarPreviewKind> kAxes[] = {
        {"x", ScalarPreviewKind::SynthX}, {"y", ScalarPreviewKind::SynthY}, {"z", ScalarPreviewKind::SynthZ}};
    const auto& curve = nodes[*preset.curve_node];
    for (const auto& [key, kind] : kAxes) {
      const auto input = curve.inputs.find(key);
      if (input == curve.inputs.end() || !input->second.connection) continue;
      const auto from = preset.graph.index_for_stable_id(input->second.connection->from_node);
      if (from) f(ScalarPreviewTarget{kind, 0}, *from);
    }
  }
  for (const clip::Modulator& m : modulation.modulators) {
    if (m.mode != clip::ModulatorType::Oscillator && m.mode != clip::ModulatorType::Noise) continue;
    const auto node = preset.bindings.modulator_nodes.find(m.id);
    if (node != preset.bindings.modulator_nodes.end()) f(ScalarPreviewTarget::modulator(m.id), node->second);
  }
}

}  // namespace

void rebuild_scalar_previews(ScalarPreviews& previews, graph::PresetGraph* preset,
                             const clip::ClipModulationState& modulation, graph::Evaluator& evaluator,
                             const graph::EvalSources* sources) {
  if (preset == nullptr || sources == nullptr || !preset->compiled) {
    previews.clear();
    return;
  }
  // The entries are written over in place, so a steady tick allocates
  // nothing; those the preset no longer previews go first.
  std::erase_if(previews, [&](const auto& entry) {
    bool current = false;
    for_each_preview_target(*preset, modulation, [&](ScalarPreviewTarget key, std::size_t) {
      current = current || key == entry.first;
    });
    return !current;
  });
  const graph::CompiledGraph& compiled = *preset->compiled;
  for_each_preview_target(*preset, modulation, [&](ScalarPreviewTarget key, std::size_t node) {
    if (!evaluator.evaluate_scalar_into(compiled, *sources, node, 0, previews[key])) previews.erase(key);
  });
}

// ---- read-outs ----

ModulatedValues modulated_param_values(const graph::PresetGraph* preset, const NodeValues& values) {
  ModulatedValues out;
  if (preset == nullptr) return out;
  for (const auto& [target, node] : preset->bindings.modulated_inputs) {
    if (const graph::LiveScalar* value = output_value(*preset, values, node)) {
      out.insert_or_assign(target, in_parameter_units(*value, target.param));
    }
  }
  return out;
}

CurvePositions routing_curve_positions(const graph::PresetGraph* preset, const NodeValues& values) {
  CurvePositions out;
  if (preset == nullptr) return out;
  for (const auto& [target, source] : preset->bindings.remap_sources) {
    const graph::LiveScalar* value = output_value(*preset, values, source.node);
    if (value == nullptr) continue;
    float g = first_value(*value);
    if (source.bipolar) g = (g + 1.0f) * 0.5f;
    if (std::isfinite(g)) out.insert_or_assign(target, std::clamp(g, 0.0f, 1.0f));
  }
  return out;
}

EnvelopePhases graph_envelope_phases(const graph::NodeGraph& graph, const graph::Evaluator& evaluator,
                                     float t) {
  EnvelopePhases out;
  for (const graph::NodeSpec& node : graph.nodes()) {
    const auto* envelope = node.kind.get_if<graph::kinds::Envelope>();
    if (envelope == nullptr) continue;
    if (auto phase = phase_of(evaluator, node.stable_id, envelope->params.duration, t)) {
      out.insert_or_assign(node.stable_id, *phase);
    }
  }
  return out;
}

EnvelopePhases modulator_envelope_phases(const clip::ClipModulationState& modulation,
                                         const graph::Evaluator& evaluator, float t) {
  EnvelopePhases out;
  for (const clip::Modulator& m : modulation.modulators) {
    if (m.mode != clip::ModulatorType::Envelope) continue;
    if (auto phase = phase_of(evaluator, m.id, m.envelope_params.duration, t))
      out.insert_or_assign(m.id, *phase);
  }
  return out;
}

}  // namespace quorvexia::engine::clip_handler
