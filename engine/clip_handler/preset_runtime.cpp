// The preset-graph runtime: the keep-or-rebuild rule, the sync and the
// sources of one evaluation.
#include "engine/clip_handler/preset_runtime.hpp"

#include <algorithm>

#include "engine/clip/lissajous.hpp"
#include "engine/graph/presets/defaults.hpp"

namespace quorvexia::engine::clip_handler {

namespace {

// Whether a routing reaches this layer's preset, as the preset builder
// takes routings: modulator parameters from clip-wide routings, every other
// owner from the layer's own.
bool reaches_layer(const clip::ModulationRouting& routing, std::uint64_t layer_id) {
  return routing.target.owner.is_modulator() ? !routing.layer_id.has_value()
                                             : routing.layer_id == std::optional(layer_id);
}

bool needs_dot_color(const graph::SimpleLayerView& view, std::uint64_t layer_id) {
  if (!view.dotter.enabled) return false;
  if (!view.dotter.dot_color_inherit) return true;
  return std::ranges::any_of(view.modulation.routings, [layer_id](const clip::ModulationRouting& r) {
    return r.target.owner.kind == clip::OwnerKind::DotColor && reaches_layer(r, layer_id);
  });
}

bool camera_at_rest(const clip::Camera& c) {
  return c.translate_x == 0.0f && c.translate_y == 0.0f && c.translate_z == 0.0f && c.pan == 0.0f &&
         c.tilt == 0.0f && c.roll == 0.0f;
}

bool polarities_hold(const graph::PresetGraph& preset, const clip::ClipModulationState& modulation) {
  for (const graph::BakedPolarity& baked : preset.baked_polarities) {
    const auto it = std::ranges::find(modulation.modulators, baked.modulator_id, &clip::Modulator::id);
    if (it != modulation.modulators.end() && graph::is_bipolar(*it) != baked.bipolar) return false;
  }
  return true;
}

bool modulators_all_have_nodes(const graph::PresetGraph& preset,
                               const clip::ClipModulationState& modulation) {
  const auto& nodes = preset.bindings.modulator_nodes;
  if (modulation.modulators.size() != nodes.size()) return false;
  return std::ranges::all_of(modulation.modulators,
                             [&nodes](const clip::Modulator& m) { return nodes.contains(m.id); });
}

}  // namespace

PresetStructureKey PresetStructureKey::of(const graph::SimpleLayerView& view) {
  PresetStructureKey key;
  key.input_mode = view.input_mode;
  key.apply_color = view.apply_color();
  if (view.lissajous != nullptr) key.lissajous_resolution = view.lissajous->resolution;
  if (view.shape != nullptr) key.shape = *view.shape;
  return key;
}

bool preset_structure_fits(const graph::PresetGraph& preset, const PresetStructureKey& key,
                           const graph::SimpleLayerView& view, std::uint64_t layer_id) {
  if (view.input_mode != key.input_mode || view.apply_color() != key.apply_color) return false;
  if (view.lissajous == nullptr ? key.lissajous_resolution.has_value()
                                : key.lissajous_resolution != std::optional(view.lissajous->resolution)) {
    return false;
  }
  // Field by field: a NaN never matches, so a NaN setting rebuilds.
  if (view.shape == nullptr ? key.shape.has_value() : !(key.shape && *key.shape == *view.shape)) return false;
  if (preset.dotter_node.has_value() != view.dotter.enabled) return false;
  if (preset.dot_color_node.has_value() != needs_dot_color(view, layer_id)) return false;
  if (view.input_mode == clip::InputMode::Lissajous && view.lissajous != nullptr &&
      !preset.z_oscillator_node && !(view.lissajous->z.level == 0.0f)) {
    return false;
  }
  if (!preset.duplicator_node && view.duplicator.amount > 1) return false;
  if (!preset.camera_node && !camera_at_rest(view.camera)) return false;
  // The routings compare whole, their layer scope included: a routing moved
  // to another layer changes which inputs this preset modulates.
  if (preset.routings != view.modulation.routings) return false;
  return polarities_hold(preset, view.modulation) && modulators_all_have_nodes(preset, view.modulation);
}

PresetGraphRuntime::PresetGraphRuntime(std::uint64_t clip_id_, std::uint64_t layer_id_,
                                       graph::Evaluator evaluator_)
    : evaluator(std::move(evaluator_)), clip_id(clip_id_), layer_id(layer_id_) {}

void PresetGraphRuntime::sync(const graph::SimpleLayerView& view) {
  if (!preset || !key || !preset_structure_fits(*preset, *key, view, layer_id)) {
    preset = view.build_preset(layer_id);
    key = PresetStructureKey::of(view);
    eval_sources = graph::EvalSources{};  // its maps were by the positions of the preset before
  }
  graph::update_simple_graph_defaults(*preset, view, view.modulation, view.macro_values,
                                      view.color_fade_ends);
  source_nodes_current = false;
}

std::optional<PreparedPreset> PresetGraphRuntime::sources(graph::Frame source, const SourceInputs& inputs,
                                                          std::optional<LaserContext> laser) {
  if (!preset) return std::nullopt;
  auto compiled = preset->compiled_lenient();
  if (!compiled) return std::nullopt;
  const graph::CompiledGraph* graph = *compiled;
  if (!source_nodes_current) {
    source_nodes.refresh(graph->nodes);
    source_nodes_current = true;
  }
  refresh_graph_sources(eval_sources, source_nodes, clip_id, inputs, laser);
  if (preset->source_node && source)
    eval_sources.source_frames.insert_or_assign(*preset->source_node, std::move(source));
  return PreparedPreset{graph, eval_sources};
}

}  // namespace quorvexia::engine::clip_handler
