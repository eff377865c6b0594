// Effect targets resolved to effect controls, and those controls read back
// as control values.

#include "runtime/control/fx_values.hpp"

#include <cmath>

#include "engine/fx/controls.hpp"
#include "engine/util/range.hpp"

namespace quorvexia::runtime {

namespace {

using engine::fx::EffectInstance;

std::optional<std::uint64_t> preset_slot(const std::vector<EffectInstance>& effects, FxPresetShort preset) {
  const auto id = preset_id(preset);
  for (std::size_t i = 0; i < effects.size(); ++i) {
    if (effects[i].source_preset && *effects[i].source_preset == id) return i;
  }
  return std::nullopt;
}

// The group index of the positional effect variants; none for the selected ones.
struct GroupChoice {
  bool selected = false;
  std::uint64_t index = 0;
};

std::optional<GroupChoice> effect_group(const ControlTarget& t) {
  using namespace target;
  return std::visit(
      [](const auto& v) -> std::optional<GroupChoice> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, OutputGroupFx> || std::is_same_v<T, OutputGroupFxByPreset> ||
                      std::is_same_v<T, OutputGroupFxRecall>) {
          return GroupChoice{false, v.group};
        } else if constexpr (std::is_same_v<T, SelectedOutputGroupFx> ||
                             std::is_same_v<T, SelectedOutputGroupFxByPreset> ||
                             std::is_same_v<T, SelectedOutputGroupFxRecall>) {
          return GroupChoice{true, 0};
        } else {
          return std::nullopt;
        }
      },
      t.value);
}

const FxRecall* recall_of(const ControlTarget& t) {
  if (auto* r = std::get_if<target::OutputGroupFxRecall>(&t.value)) return &r->recall;
  if (auto* r = std::get_if<target::SelectedOutputGroupFxRecall>(&t.value)) return &r->recall;
  return nullptr;
}

}  // namespace

std::pair<float, float> scalar_bounds(const engine::fx::ScalarControl& control) {
  float a = control.min;
  float b = control.max;
  if (std::isnan(a)) a = b;
  if (std::isnan(b)) b = a;
  return a <= b ? std::pair{a, b} : std::pair{b, a};
}

bool color_matches(const engine::fx::Rgb& color, const std::array<std::uint8_t, 3>& recalled) {
  return engine::fx::color_to_rgb8(color) == recalled;
}

float sync_rate_value(SyncRate rate) { return static_cast<float>(engine::clip::index(rate)) / 10.0f; }

std::optional<EffectHandle> fx_target_param(const std::vector<EffectInstance>& effects,
                                            const ControlTarget& t) {
  using namespace target;
  return std::visit(
      [&effects](const auto& v) -> std::optional<EffectHandle> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, OutputGroupFx> || std::is_same_v<T, SelectedOutputGroupFx>) {
          return EffectHandle{v.fx.key, v.fx.slot};
        } else if constexpr (std::is_same_v<T, OutputGroupFxByPreset> ||
                             std::is_same_v<T, SelectedOutputGroupFxByPreset>) {
          auto slot = preset_slot(effects, v.fx.preset);
          if (!slot) return std::nullopt;
          return EffectHandle{v.fx.key, *slot};
        } else if constexpr (std::is_same_v<T, OutputGroupFxRecall> ||
                             std::is_same_v<T, SelectedOutputGroupFxRecall>) {
          return EffectHandle{v.recall.key, v.recall.slot};
        } else {
          return std::nullopt;
        }
      },
      t.value);
}

std::optional<float> output_group_fx_value(const std::vector<EffectInstance>& effects,
                                           const EffectHandle& handle) {
  if (handle.slot >= effects.size()) return std::nullopt;
  const auto& effect = effects[handle.slot];
  if (auto rate = engine::fx::control_sync_rate(effect, handle.key)) return sync_rate_value(*rate);
  auto v = engine::fx::control_value(effect, handle.key);
  if (!v) return std::nullopt;
  if (handle.key == engine::fx::kEnabledKey) return *v;
  const auto* control = effect.control(handle.key);
  if (!control) return std::nullopt;
  if (auto* scalar = control->kind.get_if<engine::fx::ScalarControl>()) {
    auto [lo, hi] = scalar_bounds(*scalar);
    return engine::range::inverse_lerp(lo, hi, *v);
  }
  if (control->kind.get_if<engine::fx::SwitchControl>()) return engine::range::inverse_lerp(0.0f, 1.0f, *v);
  return std::nullopt;
}

std::optional<float> output_group_fx_target_value(std::span<const output_group::OutputGroup> groups,
                                                  std::optional<std::uint32_t> selected_group,
                                                  const ControlTarget& target) {
  auto choice = effect_group(target);
  if (!choice) return std::nullopt;
  const output_group::OutputGroup* group = nullptr;
  if (!choice->selected) {
    if (choice->index >= groups.size()) return std::nullopt;
    group = &groups[choice->index];
  } else if (selected_group) {
    for (const auto& g : groups) {
      if (g.id == *selected_group) group = &g;
      if (group) break;
    }
  }
  if (!group) return std::nullopt;
  const auto& effects = group->effect_chain.effects;
  auto handle = fx_target_param(effects, target);
  if (!handle) return std::nullopt;
  if (const auto* recall = recall_of(target)) {
    if (handle->slot >= effects.size()) return std::nullopt;
    const auto& effect = effects[handle->slot];
    if (recall->value.kind == FxRecallKind::Color) {
      auto color = engine::fx::control_color(effect, handle->key);
      if (!color) return std::nullopt;
      return color_matches(*color, recall->value.color) ? 1.0f : 0.0f;
    }
    auto rate = engine::fx::control_sync_rate(effect, handle->key);
    if (!rate) return std::nullopt;
    return *rate == recall->value.rate ? 1.0f : 0.0f;
  }
  return output_group_fx_value(effects, *handle);
}

}  // namespace quorvexia::runtime
