// Macro values on a clip: the layers each param writes to, applying a link
// value, reverse sync from the driven parameter, the natural bounds of a
// target, the tempo override test and pruning after graph changes.
#include <algorithm>
#include <cmath>

#include "engine/clip/macros/macro_values.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/clip/param_metadata.hpp"
#include "engine/clip/write.hpp"
#include "engine/graph/kinds/generators.hpp"
#include "engine/graph/schema/port_schema.hpp"

namespace quorvexia::engine::clip {

namespace {

// Calls fn(scope) for every entry of the param's scope list, in order,
// without building the list (macros are applied on every tick).
template <class Fn>
void for_each_scope(const Clip& clip, const MacroParam& param, Fn&& fn) {
  if (param.is_layer_scoped()) {
    if (clip.layers.find(param.layer_id))
      fn(std::optional<std::uint64_t>(param.layer_id));
    else if (!clip.layers.empty())
      fn(std::optional<std::uint64_t>(clip.layers.front().id));
    return;
  }
  // Layers with their own assignment of the target override a global one.
  const auto overridden = [&](const Layer& layer) {
    return clip.macros.find_slot(param.target, layer.id).has_value();
  };
  if (param.target.modulator_owner() || std::ranges::none_of(clip.layers, overridden)) {
    fn(std::optional<std::uint64_t>());
    return;
  }
  for (const Layer& layer : clip.layers)
    if (!overridden(layer)) fn(std::optional<std::uint64_t>(layer.id));
}

LayerScope scope_of(std::optional<std::uint64_t> layer_id) {
  return layer_id ? LayerScope::specific(*layer_id) : LayerScope::all();
}

// The ends of a param: range first then second, swapped when inverted.
std::array<float, 2> ends_of(const MacroParam& p) {
  return p.inverted ? std::array<float, 2>{p.range[1], p.range[0]} : p.range;
}

}  // namespace

std::vector<std::optional<std::uint64_t>> Clip::macro_param_scopes(const MacroParam& param) const {
  std::vector<std::optional<std::uint64_t>> scopes;
  for_each_scope(*this, param, [&scopes](std::optional<std::uint64_t> s) { scopes.push_back(s); });
  return scopes;
}

void MacroLink::apply_to_clip(Clip& clip) const {
  for (const MacroParam& param : params) {
    const WriteTarget target = WriteTarget::from_macro_target(param.target);
    const auto [lo, hi] = ends_of(param);
    const float mapped = macro_lerp(lo, hi, value);
    for_each_scope(clip, param, [&](std::optional<std::uint64_t> scope) {
      (void)write_param(clip, scope_of(scope), target, mapped);
    });
  }
}

bool Clip::apply_macro_value(std::size_t link, float value) {
  if (link >= macros.links.size()) return false;
  macros.links[link].value = value;
  // Parameter writes touch layers and modulators only, never the macro
  // links, so the link's own list is walked as it stands.
  macros.links[link].apply_to_clip(*this);
  return true;
}

std::optional<float> MacroLink::calculate_reverse_sync_value(const Clip& clip) const {
  if (params.size() != 1) return std::nullopt;
  const MacroParam& param = params.front();
  std::optional<std::optional<std::uint64_t>> first;
  for_each_scope(clip, param, [&first](std::optional<std::uint64_t> s) {
    if (!first) first = s;
  });
  if (!first) return std::nullopt;
  const auto current = read_param(clip, scope_of(*first), WriteTarget::from_macro_target(param.target));
  if (!current) return std::nullopt;
  const auto [lo, hi] = ends_of(param);
  const float knob = macro_inverse_lerp(lo, hi, *current);
  // A knob value that is not a number would be stored with the clip.
  if (!std::isfinite(knob)) return std::nullopt;
  return knob;
}

void Clip::sync_single_param_links() {
  for (MacroLink& link : macros.links)
    if (auto v = link.calculate_reverse_sync_value(*this)) link.value = *v;
}

std::optional<std::array<float, 2>> Clip::macro_target_bounds(const MacroTarget& target,
                                                              std::uint64_t layer_id) const {
  if (const auto* param = std::get_if<MacroTarget::Param>(&target.target)) {
    const ParameterMetadata m = metadata(param->param);
    return std::array<float, 2>{m.min, m.max};
  }
  const auto& input = std::get<MacroTarget::NodeInput>(target.target);
  const Layer* layer = layers.find(layer_id);
  const graph::NodeGraph* g = layer ? layer->content.graph() : nullptr;
  const auto index = g ? g->index_for_stable_id(input.node_stable_id) : std::nullopt;
  if (!index) return std::nullopt;
  const graph::NodeSchema schema = graph::schema_for(g->nodes()[*index].kind);
  const auto i = schema.input_index(input.input_key);
  if (!i) return std::nullopt;
  const graph::InputSpec& spec = schema.inputs[*i];
  if (spec.min == graph::kOpenMin && spec.max == graph::kOpenMax && spec.step == 0.01f) return std::nullopt;
  return std::array<float, 2>{spec.min, spec.max};
}

void Clip::prune_stale_macro_node_params(std::uint64_t layer_id) {
  const Layer* pruned = layers.find(layer_id);
  const graph::NodeGraph* g = pruned ? pruned->content.graph() : nullptr;
  if (!g) return;
  for (MacroLink& link : macros.links)
    std::erase_if(link.params, [&](const MacroParam& p) {
      const auto* input = std::get_if<MacroTarget::NodeInput>(&p.target.target);
      if (!input) return false;
      // A param whose own layer is gone writes to the first layer.
      const Layer* own = layers.find(p.layer_id);
      const Layer* resolved = own ? own : &layers.front();
      if (resolved->id != layer_id) return false;
      return !g->index_for_stable_id(input->node_stable_id).has_value();
    });
}

const graph::NodeSpec* MacroParam::target_node(const LayerList& layers) const {
  const auto* input = std::get_if<MacroTarget::NodeInput>(&target.target);
  if (!input || layers.empty()) return nullptr;
  const Layer* layer = layers.find(layer_id);
  if (!layer) layer = &layers.front();
  const graph::NodeGraph* g = layer->content.graph();
  if (!g) return nullptr;
  const auto index = g->index_for_stable_id(input->node_stable_id);
  return index ? &g->nodes()[*index] : nullptr;
}

bool MacroParam::speed_overridden_by_bpm_sync(const LayerList& layers,
                                              const std::vector<Modulator>& modulators) const {
  if (const auto* param = std::get_if<MacroTarget::Param>(&target.target)) {
    if (param->param != ParameterType::PhasorSpeedHz) return false;
    std::optional<float> sync;
    if (param->owner.is_modulator()) {
      const auto it = std::ranges::find(modulators, param->owner.modulator_id, &Modulator::id);
      if (it != modulators.end()) sync = read_modulator_fields(*it, ParameterType::PhasorBpmSync);
    } else if (!layers.empty()) {
      const Layer* layer = is_layer_scoped() ? layers.find(layer_id) : nullptr;
      if (!layer) layer = &layers.front();
      const WriteTarget wt =
          WriteTarget::from_macro_target(MacroTarget::param(param->owner, ParameterType::PhasorBpmSync));
      sync = read_content(layer->content, std::get<WriteTarget::Component>(wt.target).owner,
                          ParameterType::PhasorBpmSync);
    }
    return sync && *sync >= 0.5f;
  }
  const auto& input = std::get<MacroTarget::NodeInput>(target.target);
  if (input.input_key != "speed_hz") return false;
  const graph::NodeSpec* node = target_node(layers);
  const auto* phasor = node ? node->kind.get_if<graph::kinds::Phasor>() : nullptr;
  return phasor && phasor->bpm_sync;
}

}  // namespace quorvexia::engine::clip
