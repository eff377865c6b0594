// Edits of a group's effect chain — add, move, remove, enable with exclusive
// groups, name overrides, installing the project's chains and adopting
// chains whose group did not exist — and which lasers the chain runs for.
#include "runtime/output_group/effects.hpp"

#include <algorithm>
#include <set>

#include "engine/graph/controller_params.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "runtime/output_group/manager.hpp"

namespace quorvexia::runtime::output_group {

namespace {

// Stores a text trimmed of Unicode white space (nothing left means no
// value); true when that changed the field.
bool store_trimmed(std::optional<std::string>& field, const std::optional<std::string>& text) {
  std::optional<std::string> value;
  if (text) {
    const std::string_view trimmed = engine::graph::trim_unicode_whitespace(*text);
    if (!trimmed.empty()) value = std::string(trimmed);
  }
  if (value == field) return false;
  field = std::move(value);
  return true;
}

bool effect_enabled(const EffectInstance& effect, std::uint32_t group_id, const EnableOverrides& overrides) {
  auto it = overrides.find({group_id, effect.id});
  return it == overrides.end() ? effect.enabled : it->second;
}

}  // namespace

EffectInstance* OutputGroupManager::effect_at(std::uint32_t group_id, std::size_t index) {
  OutputGroup* group = find(group_id);
  if (!group || index >= group->effect_chain.effects.size()) return nullptr;
  return &group->effect_chain.effects[index];
}

bool OutputGroupManager::add_effect(std::uint32_t group_id, EffectInstance effect) {
  OutputGroup* group = find(group_id);
  if (!group) return false;
  // Adding a default preset back lifts its suppression.
  if (effect.source_preset && is_default_effect_preset(*effect.source_preset)) {
    std::erase(group->removed_default_effect_presets, *effect.source_preset);
  }
  group->effect_chain.effects.push_back(std::move(effect));
  changed_ = true;
  return true;
}

bool OutputGroupManager::move_effect(std::uint32_t group_id, std::size_t from, std::size_t to) {
  OutputGroup* group = find(group_id);
  if (!group) return false;
  auto& effects = group->effect_chain.effects;
  if (from >= effects.size() || to >= effects.size() || from == to) return false;
  EffectInstance moved = std::move(effects[from]);
  effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(from));
  effects.insert(effects.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  changed_ = true;
  return true;
}

std::optional<std::string> OutputGroupManager::remove_effect(std::uint32_t group_id, std::size_t index) {
  OutputGroup* group = find(group_id);
  if (!group || index >= group->effect_chain.effects.size()) return std::nullopt;
  auto& effects = group->effect_chain.effects;
  EffectInstance removed = std::move(effects[index]);
  effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(index));
  // The last effect of a default preset taken out keeps that default away.
  if (removed.source_preset && is_default_effect_preset(*removed.source_preset)) {
    const std::string& preset = *removed.source_preset;
    const bool still_present = std::any_of(
        effects.begin(), effects.end(), [&](const EffectInstance& e) { return e.source_preset == preset; });
    auto& suppressed = group->removed_default_effect_presets;
    if (!still_present && std::find(suppressed.begin(), suppressed.end(), preset) == suppressed.end()) {
      suppressed.push_back(preset);
    }
  }
  prune_effect_evaluators();
  changed_ = true;
  return std::move(removed.id);
}

bool OutputGroupManager::set_effect_enabled(std::uint32_t group_id, std::size_t index, bool on) {
  OutputGroup* group = find(group_id);
  if (!group || index >= group->effect_chain.effects.size()) return false;
  auto& effects = group->effect_chain.effects;
  EffectInstance& effect = effects[index];
  if (!on) {
    if (effect.enabled) {
      effect.enabled = false;
      changed_ = true;
    }
    return true;
  }
  const bool switched_on = !effect.enabled;
  bool changed = switched_on;
  effect.enabled = true;
  // At most one effect per exclusive group is active: the one enabled last.
  if (effect.exclusive_group) {
    for (std::size_t i = 0; i < effects.size(); ++i) {
      EffectInstance& other = effects[i];
      if (i != index && other.enabled && other.exclusive_group == effect.exclusive_group) {
        other.enabled = false;
        changed = true;
      }
    }
  }
  // Retriggering restarts the effect: every laser's state goes.
  if (switched_on && effect.retrigger_on_enable) fx_evaluators_.remove_effect(group_id, effect.id);
  if (changed) changed_ = true;
  return true;
}

bool OutputGroupManager::set_effect_name_override(std::uint32_t group_id, std::size_t index,
                                                  std::optional<std::string> name) {
  EffectInstance* effect = effect_at(group_id, index);
  if (!effect) return false;
  if (store_trimmed(effect->name_override, name)) changed_ = true;
  return true;
}

bool OutputGroupManager::set_effect_retrigger_on_enable(std::uint32_t group_id, std::size_t index, bool on) {
  EffectInstance* effect = effect_at(group_id, index);
  if (!effect || effect->retrigger_on_enable == on) return false;
  effect->retrigger_on_enable = on;
  changed_ = true;
  return true;
}

bool OutputGroupManager::set_effect_exclusive_group(std::uint32_t group_id, std::size_t index,
                                                    std::optional<std::string> name) {
  EffectInstance* effect = effect_at(group_id, index);
  if (!effect) return false;
  if (store_trimmed(effect->exclusive_group, name)) changed_ = true;
  return true;
}

bool OutputGroupManager::set_effect_graph_and_controls(std::uint32_t group_id, std::size_t index,
                                                       engine::graph::NodeGraph graph,
                                                       std::vector<engine::fx::EffectControl> controls) {
  EffectInstance* effect = effect_at(group_id, index);
  if (!effect) return false;
  // A repeated key is dropped before its node is looked up, so a later copy
  // never stands in for an earlier one that does not fit.
  std::set<std::string> seen;
  std::vector<engine::fx::EffectControl> kept;
  for (engine::fx::EffectControl& control : controls) {
    if (!seen.insert(control.key).second) continue;
    if (engine::fx::control_fits(control, graph)) kept.push_back(std::move(control));
  }
  effect->controls = std::move(kept);
  effect->set_graph(std::move(graph));
  fx_evaluators_.remove_effect(group_id, effect->id);
  changed_ = true;
  return true;
}

void OutputGroupManager::set_group_effects(DetachedEffects chains) {
  for (OutputGroup& group : groups_) {
    EffectChain chain;
    if (auto node = chains.extract(group.id)) chain = std::move(node.mapped());
    apply_project_chain(group, std::move(chain));
  }
  // What is left belongs to groups that do not exist (yet).
  detached_effects_ = std::make_shared<const DetachedEffects>(std::move(chains));
  prune_effect_evaluators();
  changed_ = true;
}

bool OutputGroupManager::adopt_detached_effects(std::uint32_t group_id) {
  OutputGroup* group = find(group_id);
  if (!group || !detached_effects_->contains(group_id)) return false;
  auto remaining = std::make_shared<DetachedEffects>(*detached_effects_);
  EffectChain chain = std::move(remaining->extract(group_id).mapped());
  detached_effects_ = std::move(remaining);
  apply_project_chain(*group, std::move(chain));
  changed_ = true;
  return true;
}

bool OutputGroupManager::group_effects_need_laser_fanout(std::uint32_t group_id,
                                                         const EnableOverrides& enable_overrides) const {
  const OutputGroup* group = find(group_id);
  if (!group) return false;
  return std::any_of(group->effect_chain.effects.begin(), group->effect_chain.effects.end(),
                     [&](const EffectInstance& effect) {
                       return effect_enabled(effect, group_id, enable_overrides) &&
                              effect.graph().is_laser_dependent();
                     });
}

std::vector<LaserContext> OutputGroupManager::effect_laser_contexts(
    std::uint32_t group_id, const EnableOverrides& enable_overrides) const {
  const OutputGroup* group = find(group_id);
  if (!group || !group_effects_need_laser_fanout(group_id, enable_overrides))
    return {LaserContext::whole_group()};
  const auto count = static_cast<std::uint32_t>(group->laser_ids.size());
  std::vector<LaserContext> contexts;
  contexts.reserve(count);
  for (std::uint32_t index = 0; index < count; ++index)
    contexts.push_back(LaserContext::member(index, count));
  return contexts;
}

}  // namespace quorvexia::runtime::output_group
