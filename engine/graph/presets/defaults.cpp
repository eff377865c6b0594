// The defaults refresh of a preset graph, in twelve steps; a later step
// overwrites what an earlier one wrote to the same place. Every write first
// compares: the node list is taken for change (copied when shared) only
// when a value really differs.
#include "engine/graph/presets/defaults.hpp"

#include <array>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/clip/param_metadata.hpp"
#include "engine/clip/param_table.hpp"
#include "engine/clip/write.hpp"

namespace quorvexia::engine::graph {
namespace {

using clip::ParameterType;

// The node at a handle when the handle is present, inside the list and of
// kind K.
template <class K>
const K* kind_at(const NodeGraph& graph, std::optional<std::size_t> handle) {
  if (!handle || *handle >= graph.nodes().size()) return nullptr;
  return graph.nodes()[*handle].kind.get_if<K>();
}

// Sets a parameter of the node at the handle when it is of kind K and the
// value differs.
template <class K, class V>
void set_param(NodeGraph& graph, std::optional<std::size_t> handle, V K::*member, const V& value) {
  const K* kind = kind_at<K>(graph, handle);
  if (kind == nullptr || kind->*member == value) return;
  graph.nodes_mut()[*handle].kind.get_if<K>()->*member = value;
}

// Sets an input's default at a node position when the input exists (and,
// with `unwired_only`, has no wire) and the value differs.
void set_default_at(NodeGraph& graph, std::size_t node, std::string_view key, float value,
                    bool unwired_only = false) {
  const InputMap& inputs = graph.nodes()[node].inputs;
  const auto it = inputs.find(key);
  if (it == inputs.end() || (unwired_only && it->second.connection)) return;
  if (it->second.default_value == value) return;
  graph.nodes_mut()[node].inputs.find(key)->second.default_value = value;
}

ColorSpace space_of(const clip::LayerColor& color) {
  return std::holds_alternative<clip::HsvColor>(color.model) ? ColorSpace::Hsv : ColorSpace::Hsl;
}

void set_phasor_sync(NodeGraph& graph, std::optional<std::size_t> handle, bool sync, clip::SyncRate rate) {
  set_param(graph, handle, &kinds::Phasor::bpm_sync, sync);
  set_param(graph, handle, &kinds::Phasor::bpm_sync_rate, rate);
}

// Step 3: the shape's integer and corner inputs, unwired ones only.
void write_shape_inputs(NodeGraph& graph, std::optional<std::size_t> source, const clip::ShapeSettings& s) {
  if (!source || *source >= graph.nodes().size()) return;
  const NodeKind& kind = graph.nodes()[*source].kind;
  auto f = [](std::uint8_t v) { return static_cast<float>(v); };
  if (kind.is<kinds::Square>()) {
    set_default_at(graph, *source, "corner_radius", s.square_corner_radius, true);
  } else if (kind.is<kinds::Polygon>()) {
    set_default_at(graph, *source, "sides", f(s.polygon_sides), true);
  } else if (kind.is<kinds::Star>()) {
    set_default_at(graph, *source, "points", f(s.star_points), true);
  } else if (kind.is<kinds::Rose>() || kind.is<kinds::Spirograph>() || kind.is<kinds::Rosette>()) {
    set_default_at(graph, *source, "rose_n", f(s.rose_n), true);
    set_default_at(graph, *source, "rose_d", f(s.rose_d), true);
  }
}

// Step 7: the macro value of a bound parameter, in node units.
std::optional<float> macro_value_for(const clip::ModulationTarget& target,
                                     const clip::ClipModulationState& modulation,
                                     const MacroValueMap& macro_values) {
  const std::optional<clip::MacroOwner> owner = macro_owner_from(target.owner, modulation);
  if (!owner) return std::nullopt;
  auto found = macro_values.find(clip::MacroTarget::param(*owner, target.param));
  if (found == macro_values.end() && owner->kind == clip::MacroOwnerKind::Color &&
      target.param == ParameterType::ColorLightness) {
    // No input is bound to the colour level: its macro reaches the preset
    // through the lightness.
    found = macro_values.find(clip::MacroTarget::param(*owner, ParameterType::ColorLevel));
  }
  if (found == macro_values.end()) return std::nullopt;
  return found->second / clip::metadata(target.param).graph_scale;
}

bool same_input(const BaseValueInput& a, const BaseValueInput& b) {
  return a.node_stable_id == b.node_stable_id && a.input_key == b.input_key;
}

// The bindings that take a macro value this refresh, in binding order. Held
// in place: the refresh allocates nothing. Past its capacity (far more
// macros than a layer has parameters) it only notes the overflow.
class MacroWrites {
 public:
  using Write = std::pair<const BaseValueInput*, float>;

  void add(const BaseValueInput& binding, float value) {
    if (count_ < writes_.size()) {
      writes_[count_++] = Write{&binding, value};
    } else {
      overflowed_ = true;
    }
  }
  bool overflowed() const { return overflowed_; }
  std::size_t size() const { return count_; }
  const Write& operator[](std::size_t i) const { return writes_[i]; }
  // Whether a write from position `from` on reaches the binding's input.
  bool covers(const BaseValueInput& binding, std::size_t from) const {
    for (std::size_t i = from; i < count_; ++i) {
      if (same_input(*writes_[i].first, binding)) return true;
    }
    return false;
  }

 private:
  std::array<Write, 64> writes_{};
  std::size_t count_ = 0;
  bool overflowed_ = false;
};

// Whether a macro drives the bound input itself.
bool node_input_macro(const MacroValueMap& macro_values, const BaseValueInput& binding) {
  for (const auto& [target, value] : macro_values) {
    const auto* input = std::get_if<clip::MacroTarget::NodeInput>(&target.target);
    if (input && input->node_stable_id == binding.node_stable_id && input->input_key == binding.input_key) {
      return true;
    }
  }
  return false;
}

// Step 9: a modulator's settings into the node that stands for it.
void write_modulator_node(NodeGraph& graph, std::size_t node, const clip::Modulator& m) {
  const std::optional<std::size_t> at = node;
  switch (m.mode) {
    case clip::ModulatorType::Oscillator:
      set_param(graph, at, &kinds::Oscillator::waveform, m.oscillator.waveform);
      break;
    case clip::ModulatorType::Audio:
      set_param(graph, at, &kinds::AudioInput::params, m.audio_params);
      break;
    case clip::ModulatorType::Envelope:
      set_param(graph, at, &kinds::Envelope::params, m.envelope_params);
      break;
    case clip::ModulatorType::Sequencer:
      set_param(graph, at, &kinds::Sequencer::params, m.sequencer_params);
      break;
    case clip::ModulatorType::Noise:
      if (graph.nodes()[node].kind.is<kinds::Noise>()) {
        set_default_at(graph, node, "seed", static_cast<float>(m.noise_params.seed));
        set_param(graph, at, &kinds::Noise::sync_across_lasers, m.noise_params.sync_across_lasers);
      }
      break;
  }
}

}  // namespace

void set_base_value(NodeGraph& graph, const BaseValueInput& binding, float value) {
  const std::optional<std::size_t> node = graph.index_for_stable_id(binding.node_stable_id);
  if (!node) return;
  set_default_at(graph, *node, binding.input_key, value + binding.offset);
}

void update_simple_graph_defaults(PresetGraph& preset, const SimpleLayerView& view,
                                  const clip::ClipModulationState& modulation,
                                  const MacroValueMap& macro_values, float color_fade_ends) {
  NodeGraph& graph = preset.graph;

  // 1, 2: colour spaces.
  set_param(graph, preset.color_node, &kinds::Color::space, space_of(view.common.color));
  set_param(graph, preset.dot_color_node, &kinds::Color::space, space_of(view.dotter.dot_color));

  // 3: the shape's integer and corner inputs.
  if (view.shape != nullptr) write_shape_inputs(graph, preset.source_node, *view.shape);

  // 4: phasor tempo sync.
  if (view.lissajous != nullptr) {
    const clip::LissajousSettings& l = *view.lissajous;
    set_phasor_sync(graph, preset.x_phasor_node, l.x.phase_bpm_sync, l.x.phase_bpm_sync_rate);
    set_phasor_sync(graph, preset.y_phasor_node, l.y.phase_bpm_sync, l.y.phase_bpm_sync_rate);
    set_phasor_sync(graph, preset.z_phasor_node, l.z.phase_bpm_sync, l.z.phase_bpm_sync_rate);
  }
  set_phasor_sync(graph, preset.dotter_phasor_node, view.dotter.phase_bpm_sync,
                  view.dotter.phase_bpm_sync_rate);
  if (view.shape != nullptr) {
    set_phasor_sync(graph, preset.shape_phasor_node, view.shape->phase_bpm_sync,
                    view.shape->phase_bpm_sync_rate);
  } else {
    set_phasor_sync(graph, preset.shape_phasor_node, false, clip::SyncRate::Bpm);
  }

  // 5: axis waveforms.
  if (view.lissajous != nullptr) {
    set_param(graph, preset.x_oscillator_node, &kinds::Oscillator::waveform, view.lissajous->x.waveform);
    set_param(graph, preset.y_oscillator_node, &kinds::Oscillator::waveform, view.lissajous->y.waveform);
    set_param(graph, preset.z_oscillator_node, &kinds::Oscillator::waveform, view.lissajous->z.waveform);
  }

  // 6: base values from the layer's settings and the modulators; 7: macro
  // values by parameter; 8: macro values by node input, as they are. An
  // input is written only by the last of these that reaches it, so that a
  // macro does not make every refresh write the setting and then the macro
  // value again.
  const clip::ComponentView components = clip::component_view(view.common);
  MacroWrites macro_writes;
  if (!macro_values.empty()) {
    for (const auto& [target, binding] : preset.bindings.base_values) {
      if (auto value = macro_value_for(target, modulation, macro_values)) macro_writes.add(binding, *value);
    }
  }
  if (macro_writes.overflowed()) {
    // Every step in full, in order.
    for (const auto& [target, binding] : preset.bindings.base_values) {
      if (auto value = clip::graph_base_value(components, modulation, target))
        set_base_value(graph, binding, *value);
    }
    for (const auto& [target, binding] : preset.bindings.base_values) {
      if (auto value = macro_value_for(target, modulation, macro_values))
        set_base_value(graph, binding, *value);
    }
  } else {
    for (const auto& [target, binding] : preset.bindings.base_values) {
      if (macro_writes.covers(binding, 0) || node_input_macro(macro_values, binding)) continue;
      if (auto value = clip::graph_base_value(components, modulation, target))
        set_base_value(graph, binding, *value);
    }
    for (std::size_t i = 0; i < macro_writes.size(); ++i) {
      const auto& [binding, value] = macro_writes[i];
      if (macro_writes.covers(*binding, i + 1) || node_input_macro(macro_values, *binding)) continue;
      set_base_value(graph, *binding, value);
    }
  }
  for (const auto& [target, value] : macro_values) {
    const auto* input = std::get_if<clip::MacroTarget::NodeInput>(&target.target);
    if (input == nullptr) continue;
    if (auto node = graph.index_for_stable_id(input->node_stable_id)) {
      set_default_at(graph, *node, input->input_key, value);
    }
  }

  // 9: the modulators' nodes.
  if (!modulation.modulators.empty() && !preset.bindings.modulator_nodes.empty()) {
    for (const clip::Modulator& m : modulation.modulators) {
      const auto node = preset.bindings.modulator_nodes.find(m.id);
      if (node == preset.bindings.modulator_nodes.end()) continue;
      if (node->second < graph.nodes().size()) write_modulator_node(graph, node->second, m);
      if (auto phasor = preset.oscillator_phasors.find(m.id); phasor != preset.oscillator_phasors.end()) {
        set_phasor_sync(graph, phasor->second, m.oscillator.phase_bpm_sync, m.oscillator.phase_bpm_sync_rate);
      }
    }
  }

  // 10: the colour fade, 11: the dotter's corner mode, 12: the mirror mode.
  if (preset.colorize_node && *preset.colorize_node < graph.nodes().size()) {
    set_default_at(graph, *preset.colorize_node, "fade_ends", color_fade_ends);
  }
  set_param(graph, preset.dotter_node, &kinds::Dotter::corner_mode, view.dotter.corner_mode);
  set_param(graph, preset.duplicator_node, &kinds::Duplicator::mirror_mode, view.duplicator.mirror_mode);
}

PresetGraph PresetGraph::for_layer(const SimpleLayerView& view, std::uint64_t layer_id) {
  PresetGraph preset = view.build_preset(layer_id);
  update_simple_graph_defaults(preset, view, view.modulation, view.macro_values, view.color_fade_ends);
  return preset;
}

}  // namespace quorvexia::engine::graph
