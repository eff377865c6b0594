// Running a group's effect chain over its frame once per tick (or once per
// laser): cue and automation overrides written into the effect graphs'
// input defaults and restored afterwards, evaluators kept per effect, group
// and laser, and the preview the FX graph editor focuses.
#include <algorithm>

#include "engine/fx/evaluation.hpp"
#include "runtime/output_group/manager.hpp"

namespace quorvexia::runtime::output_group {

namespace {

bool overrides_enable_something(std::uint32_t group_id, const EnableOverrides& overrides) {
  for (auto it = overrides.lower_bound({group_id, std::string()});
       it != overrides.end() && it->first.first == group_id; ++it) {
    if (it->second) return true;
  }
  return false;
}

// The value a scalar or switch control takes from an override: within the
// control's range, whichever way round it is given.
std::optional<float> clamped_to_control(const engine::fx::EffectControl& control, float value) {
  if (const auto* scalar = control.kind.get_if<engine::fx::ControlKind::Scalar>()) {
    return std::clamp(value, std::min(scalar->min, scalar->max), std::max(scalar->min, scalar->max));
  }
  if (control.kind.get_if<engine::fx::ControlKind::Switch>()) return std::clamp(value, 0.0f, 1.0f);
  return std::nullopt;
}

// The input defaults an effect's overrides replaced, to be put back once the
// effect has run, so the stored graph is unchanged afterwards.
struct SavedDefaults {
  struct Scalar {
    std::uint64_t node;
    std::string_view key;
    float value;
  };
  struct Color {
    std::uint64_t node;
    std::string_view key;
    engine::graph::ColorTriple value;
  };
  std::vector<Scalar> scalars;
  std::vector<Color> colors;

  void apply_overrides(EffectInstance& effect, std::uint32_t group_id,
                       const ScalarOverrides& scalar_overrides, const ColorOverrides& color_overrides) {
    for (const engine::fx::EffectControl& control : effect.controls) {
      auto it = scalar_overrides.find({group_id, effect.id, control.key});
      if (it == scalar_overrides.end()) continue;
      const auto target = clamped_to_control(control, it->second);
      const auto old = effect.graph().input_default_keyed(control.node_stable_id, control.input_key);
      if (!target || !old) continue;
      scalars.push_back({control.node_stable_id, control.input_key, *old});
      (void)effect.set_input_default(control.node_stable_id, control.input_key, *target);
    }
    for (const engine::fx::EffectControl& control : effect.controls) {
      if (!control.kind.get_if<engine::fx::ControlKind::Color>()) continue;
      auto it = color_overrides.find({group_id, effect.id, control.key});
      if (it == color_overrides.end()) continue;
      const auto old = effect.graph().color_input_default_keyed(control.node_stable_id, control.input_key);
      if (!old) continue;
      colors.push_back({control.node_stable_id, control.input_key, *old});
      (void)effect.edit_graph().set_color_input_default_keyed(control.node_stable_id, control.input_key,
                                                              it->second);
    }
  }

  void restore(EffectInstance& effect) const {
    for (const Scalar& saved : scalars) (void)effect.set_input_default(saved.node, saved.key, saved.value);
    for (const Color& saved : colors)
      (void)effect.edit_graph().set_color_input_default_keyed(saved.node, saved.key, saved.value);
  }
};

}  // namespace

std::expected<std::optional<engine::graph::Frame>, engine::graph::EvalError>
OutputGroupManager::evaluate_effects(std::uint32_t group_id, const engine::graph::Frame& input,
                                     const engine::fx::EvalTime& time, const LaserContext& laser,
                                     const ScalarOverrides& scalar_overrides,
                                     const ColorOverrides& color_overrides,
                                     const EnableOverrides& enable_overrides,
                                     const engine::fx::ControlSnapshots& controls) {
  const bool override_enables = overrides_enable_something(group_id, enable_overrides);
  const bool preview_applies =
      fx_preview_focus_ && laser.index == 0 && fx_preview_focus_->group_id == group_id;
  OutputGroup* group = find(group_id);
  if (!group) return std::nullopt;
  EffectChain& chain = group->effect_chain;
  // Nothing switched on: the frame passes untouched, without a copy, unless
  // the editor previews an effect of this chain.
  const bool preview_only = !chain.has_enabled_effects() && !override_enables;
  if (preview_only && !preview_applies) return std::nullopt;

  engine::graph::Frame current = input;
  std::optional<FxGraphPreview> captured;
  for (EffectInstance& effect : chain.effects) {
    const bool is_preview = preview_applies && effect.id == fx_preview_focus_->effect_id;
    if (preview_only && !is_preview) continue;
    SavedDefaults saved;
    saved.apply_overrides(effect, group_id, scalar_overrides, color_overrides);
    engine::fx::EffectEvaluator& evaluator = fx_evaluators_.evaluator(group_id, effect.id, laser.index);
    std::expected<engine::graph::Frame, engine::graph::EvalError> output;
    if (is_preview) {
      auto previewed = engine::fx::evaluate_effect_with_preview(effect, evaluator, current, time, laser,
                                                                controls, fx_preview_focus_->frame_node);
      if (previewed) {
        captured = FxGraphPreview{
            effect.id, std::make_shared<const engine::graph::GraphPreview>(std::move(previewed->preview)),
            group_id};
        output = std::move(previewed->frame);
      } else {
        output = std::unexpected(std::move(previewed.error()));
      }
    } else {
      output = engine::fx::evaluate_effect_with_inputs(effect, evaluator, current, time, laser, controls);
    }
    saved.restore(effect);
    if (!output) return std::unexpected(std::move(output.error()));
    auto enable = enable_overrides.find({group_id, effect.id});
    const bool enabled = enable == enable_overrides.end() ? effect.enabled : enable->second;
    // A disabled effect still runs, so its state keeps moving, but its
    // output is not used.
    if (enabled) current = std::move(*output);
  }
  if (captured) fx_graph_preview_ = std::make_shared<const FxGraphPreview>(std::move(*captured));
  if (preview_only) return std::nullopt;
  return current;
}

void OutputGroupManager::prune_effect_evaluators() {
  fx_evaluators_.retain([&](std::uint32_t group_id, std::string_view effect_id) {
    const OutputGroup* group = find(group_id);
    return group && group->effect_chain.find(effect_id) != nullptr;
  });
}

void OutputGroupManager::set_fx_preview_focus(std::optional<FxPreviewFocus> focus) {
  const bool same_effect = fx_preview_focus_ && focus && fx_preview_focus_->group_id == focus->group_id &&
                           fx_preview_focus_->effect_id == focus->effect_id;
  if (!same_effect) fx_graph_preview_.reset();
  fx_preview_focus_ = std::move(focus);
}

}  // namespace quorvexia::runtime::output_group
