// Macro remapping on conversion of a simple layer into a node-graph layer.
#include "engine/clip_handler/macro_convert.hpp"

#include <algorithm>
#include <optional>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/clip/param_metadata.hpp"
#include "engine/graph/presets/view.hpp"

namespace quorvexia::engine::clip_handler {
namespace {

using clip::MacroParam;
using clip::MacroTarget;

using TargetInputs = std::unordered_map<MacroTarget, std::vector<graph::BaseValueInput>>;

// Macro target -> the base-value inputs of the parameter it names, sorted by
// node and key, one per input.
TargetInputs inputs_by_macro_target(const clip::Clip& clip, const BaseValueBindings& bindings) {
  TargetInputs targets;
  for (const auto& [target, input] : bindings) {
    if (target.owner.is_modulator()) continue;
    const std::optional<clip::MacroOwner> owner = graph::macro_owner_from(target.owner, clip.modulation);
    if (!owner) continue;
    targets[MacroTarget::param(*owner, target.param)].push_back(input);
    // The colour level is carried by the lightness input.
    if (owner->kind == clip::MacroOwnerKind::Color && target.param == clip::ParameterType::ColorLightness) {
      targets[MacroTarget::param(*owner, clip::ParameterType::ColorLevel)].push_back(input);
    }
  }
  for (auto& [target, list] : targets) {
    std::ranges::sort(list, [](const graph::BaseValueInput& a, const graph::BaseValueInput& b) {
      return std::tie(a.node_stable_id, a.input_key) < std::tie(b.node_stable_id, b.input_key);
    });
    const auto same = [](const graph::BaseValueInput& a, const graph::BaseValueInput& b) {
      return a.node_stable_id == b.node_stable_id && a.input_key == b.input_key;
    };
    list.erase(std::unique(list.begin(), list.end(), same), list.end());
  }
  return targets;
}

// The layer a parameter belongs to: its own when the clip has it, else the
// clip's first layer.
std::optional<std::uint64_t> effective_layer(const clip::Clip& clip, const MacroParam& param) {
  if (clip.layers.find(param.layer_id) != nullptr) return param.layer_id;
  if (clip.layers.empty()) return std::nullopt;
  return clip.layers.front().id;
}

bool modulator_param(const MacroParam& param) {
  const auto* p = std::get_if<MacroTarget::Param>(&param.target.target);
  return p != nullptr && p->owner.is_modulator();
}

void append_converted(std::vector<MacroParam>& out, const MacroParam& from,
                      const std::vector<graph::BaseValueInput>& inputs, std::uint64_t new_layer_id) {
  const auto& param = std::get<MacroTarget::Param>(from.target.target);
  const float scale = clip::metadata(param.param).graph_scale;
  for (const graph::BaseValueInput& input : inputs) {
    MacroParam converted;
    converted.target = MacroTarget::node_input(input.node_stable_id, input.input_key);
    converted.range = {input.offset + from.range[0] / scale, input.offset + from.range[1] / scale};
    converted.inverted = from.inverted;
    converted.layer_id = new_layer_id;
    converted.all_layers = false;
    out.push_back(std::move(converted));
  }
}

}  // namespace

void remap_macros_to_converted_graph(clip::Clip& clip, std::uint64_t converted_layer_id,
                                     std::uint64_t new_layer_id, const BaseValueBindings& bindings) {
  const TargetInputs targets = inputs_by_macro_target(clip, bindings);
  if (targets.empty()) return;

  std::unordered_set<MacroTarget> bound;
  for (const clip::MacroLink& link : clip.macros.links) {
    for (const MacroParam& param : link.params) {
      const bool is_param = std::holds_alternative<MacroTarget::Param>(param.target.target);
      if (is_param && (modulator_param(param) || param.all_layers)) continue;
      if (effective_layer(clip, param) == converted_layer_id) bound.insert(param.target);
    }
  }

  for (clip::MacroLink& link : clip.macros.links) {
    std::vector<MacroParam> old = std::move(link.params);
    std::vector<MacroParam> params;
    params.reserve(old.size());
    for (MacroParam& param : old) {
      if (!std::holds_alternative<MacroTarget::Param>(param.target.target) || modulator_param(param)) {
        params.push_back(std::move(param));
        continue;
      }
      const auto found = targets.find(param.target);
      if (param.all_layers) {
        params.push_back(param);
        if (found != targets.end() && !bound.contains(param.target)) {
          append_converted(params, param, found->second, new_layer_id);
        }
      } else if (found != targets.end() && effective_layer(clip, param) == converted_layer_id) {
        append_converted(params, param, found->second, new_layer_id);
      } else {
        params.push_back(std::move(param));
      }
    }
    link.params = std::move(params);
  }
}

}  // namespace quorvexia::engine::clip_handler
