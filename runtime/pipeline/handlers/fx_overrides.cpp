// Resolving effect-control overrides against the output groups.
#include "runtime/pipeline/handlers/fx_overrides.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/output_group/manager.hpp"

namespace quorvexia::runtime {

namespace {
const engine::fx::EffectControl* find_control(const output_group::OutputGroupManager& groups,
                                              std::uint32_t group_id, std::string_view effect_id,
                                              std::string_view control_key) {
  const auto* group = groups.group(group_id);
  if (!group) return nullptr;
  const auto* effect = group->effect_chain.find(effect_id);
  return effect ? effect->control(control_key) : nullptr;
}
}  // namespace

std::optional<std::pair<FxKey, float>> resolve_fx_scalar_override(
    const output_group::OutputGroupManager& groups, std::uint32_t group_id, std::string_view effect_id,
    std::string_view control_key, float value) {
  const auto* control = find_control(groups, group_id, effect_id, control_key);
  if (!control) return std::nullopt;
  FxKey key{group_id, std::string(effect_id), std::string(control_key)};
  if (const auto* scalar = control->kind.get_if<engine::fx::ScalarControl>()) {
    float a = scalar->min;
    float b = scalar->max;
    if (std::isnan(a)) a = b;
    if (std::isnan(b)) b = a;
    if (std::isnan(a)) return std::nullopt;
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    return std::pair{std::move(key), std::clamp(lo + value * (hi - lo), lo, hi)};
  }
  if (control->kind.get_if<engine::fx::SwitchControl>())
    return std::pair{std::move(key), std::clamp(value, 0.0f, 1.0f)};
  return std::nullopt;
}

std::optional<std::pair<FxKey, engine::AutomationColor>> resolve_fx_color_override(
    const output_group::OutputGroupManager& groups, std::uint32_t group_id, std::string_view effect_id,
    std::string_view control_key, const engine::AutomationColor& color) {
  const auto* control = find_control(groups, group_id, effect_id, control_key);
  if (!control || !control->kind.get_if<engine::fx::ColorControl>()) return std::nullopt;
  return std::pair{FxKey{group_id, std::string(effect_id), std::string(control_key)}, color};
}

}  // namespace quorvexia::runtime
