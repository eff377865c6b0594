// Control values of output-group effects and the control view's look-ups.

#include <gtest/gtest.h>

#include <vector>

#include "engine/clip/param_metadata.hpp"
#include "engine/fx/controls.hpp"
#include "engine/tests/fx_test_support.hpp"
#include "runtime/control/fx_values.hpp"
#include "runtime/control/state_view.hpp"
#include "runtime/control/values.hpp"

namespace control_values_test {

using namespace quorvexia::runtime;
namespace fx = quorvexia::engine::fx;
namespace clip = quorvexia::engine::clip;

output_group::OutputGroup group_with(std::uint32_t id, std::vector<fx::EffectInstance> effects) {
  output_group::OutputGroup g;
  g.id = id;
  g.effect_chain.effects = std::move(effects);
  return g;
}

fx::EffectInstance strobe() {
  auto e = fx::test::tint_effect();
  e.id = "fx-2";
  e.source_preset = "builtin-fx-strobe";
  return e;
}

TEST(ControlFxValues, PresetTargetsResolveToTheFirstEffectFromThatPreset) {
  const std::vector<fx::EffectInstance> effects = {fx::test::tint_effect(), strobe(), strobe()};
  const ControlTarget by_preset =
      target::OutputGroupFxByPreset{0, FxPresetParam{FxPresetShort::Strobe, "mix"}};
  EXPECT_EQ(fx_target_param(effects, by_preset), (EffectHandle{"mix", 1}));
  const ControlTarget missing = target::OutputGroupFxByPreset{0, FxPresetParam{FxPresetShort::Chase, "mix"}};
  EXPECT_FALSE(fx_target_param(effects, missing));
  // The slot is not checked here.
  EXPECT_EQ(fx_target_param(effects, target::OutputGroupFx{0, FxParam{9, "mix"}}), (EffectHandle{"mix", 9}));
  EXPECT_FALSE(fx_target_param(effects, target::Macro{0}));
}

TEST(ControlFxValues, ValuesByControlKind) {
  auto effect = fx::test::tint_effect();
  ASSERT_TRUE(fx::set_control_value(effect, "mix", 0.25f));
  ASSERT_TRUE(fx::set_control_value(effect, "speed", 0.75f));
  ASSERT_TRUE(fx::set_control_sync_rate(effect, "rate", SyncRate::Bpm2x));
  effect.enabled = false;
  const std::vector<fx::EffectInstance> effects = {effect};
  EXPECT_FLOAT_EQ(*output_group_fx_value(effects, {"mix", 0}), 0.25f);
  // Bounds stored as 1 and 0 read the same as 0 and 1.
  EXPECT_FLOAT_EQ(*output_group_fx_value(effects, {"speed", 0}), 0.75f);
  EXPECT_FLOAT_EQ(*output_group_fx_value(effects, {"keep", 0}), 1.0f);
  EXPECT_FLOAT_EQ(*output_group_fx_value(effects, {"rate", 0}), 0.6f);
  EXPECT_FLOAT_EQ(*output_group_fx_value(effects, {"enabled", 0}), 0.0f);
  EXPECT_FALSE(output_group_fx_value(effects, {"tint", 0}));
  EXPECT_FALSE(output_group_fx_value(effects, {"nothing", 0}));
  EXPECT_FALSE(output_group_fx_value(effects, {"mix", 1}));
}

TEST(ControlFxValues, TargetValuesOfGroupsAndRecalls) {
  auto effect = fx::test::tint_effect();
  ASSERT_TRUE(fx::set_control_color(effect, "tint", {1.0f, 0.0f, 0.5f}));
  ASSERT_TRUE(fx::set_control_sync_rate(effect, "rate", SyncRate::Bpm2x));
  const std::vector<output_group::OutputGroup> groups = {group_with(5, {}), group_with(8, {effect})};

  const ControlTarget rate_recall =
      target::OutputGroupFxRecall{1, FxRecall{0, "rate", FxRecallValue::sync_rate(SyncRate::Bpm2x)}};
  const ControlTarget other_rate =
      target::OutputGroupFxRecall{1, FxRecall{0, "rate", FxRecallValue::sync_rate(SyncRate::Bpm)}};
  const ControlTarget color_recall =
      target::SelectedOutputGroupFxRecall{FxRecall{0, "tint", FxRecallValue::rgb(255, 0, 128)}};
  const ControlTarget off_by_one =
      target::SelectedOutputGroupFxRecall{FxRecall{0, "tint", FxRecallValue::rgb(255, 0, 127)}};
  EXPECT_EQ(output_group_fx_target_value(groups, std::nullopt, rate_recall), 1.0f);
  EXPECT_EQ(output_group_fx_target_value(groups, std::nullopt, other_rate), 0.0f);
  EXPECT_EQ(output_group_fx_target_value(groups, 8u, color_recall), 1.0f);
  EXPECT_EQ(output_group_fx_target_value(groups, 8u, off_by_one), 0.0f);
  EXPECT_FALSE(output_group_fx_target_value(groups, std::nullopt, color_recall));
  EXPECT_FALSE(output_group_fx_target_value(groups, 5u, color_recall));
  EXPECT_FALSE(
      output_group_fx_target_value(groups, std::nullopt, target::OutputGroupFx{2, FxParam{0, "mix"}}));
  EXPECT_FLOAT_EQ(
      *output_group_fx_target_value(groups, std::nullopt, target::OutputGroupFx{1, FxParam{0, "rate"}}),
      0.6f);
}

TEST(ControlStateView, SelectedClipAndLayerLookups) {
  auto made = clip::Clip::make_default();
  ASSERT_TRUE(made);
  std::vector<clip::Clip> clips = {*made};
  ControlStateView view;
  view.clips = clips;
  view.selected_clip_id = clips[0].id;
  EXPECT_FALSE(view.resolve_selected());
  auto first = view.resolve_layer_by_index(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->layer_id, clips[0].layers[0].id);
  EXPECT_FALSE(view.resolve_layer_by_index(1));
  view.selected_layer_id = clips[0].layers[0].id;
  EXPECT_TRUE(view.resolve_selected());
  view.selected_layer_id = clips[0].layers[0].id + 1000;
  EXPECT_FALSE(view.resolve_selected());
  view.selected_clip_id = clips[0].id + 1000;
  EXPECT_FALSE(view.resolve_layer_by_index(0));
}

}  // namespace control_values_test

namespace control_values_test {

using clip::OwnerKind;
using clip::ParameterType;

ModulationTarget scale_x() {
  return ModulationTarget{clip::ParameterOwner::of(OwnerKind::Transform), ParameterType::ScaleX};
}

TEST(ControlClipValues, WrittenAndReadAsPlaceInTheRange) {
  auto clip = *clip::Clip::make_default();
  const auto layer = clip.layers[0].id;
  const auto meta = clip::metadata(ParameterType::ScaleX);
  ASSERT_TRUE(apply_to_clip_layer(clip, layer, scale_x(), 0.25f));
  const auto address = control_write_address(layer, scale_x());
  EXPECT_FLOAT_EQ(*clip::read_param(clip, address->scope, address->target),
                  meta.min + 0.25f * (meta.max - meta.min));
  EXPECT_FLOAT_EQ(*get_clip_layer_value(clip, layer, scale_x()), 0.25f);
  EXPECT_FALSE(apply_to_clip_layer(clip, layer + 99, scale_x(), 0.5f));
  EXPECT_FALSE(get_clip_layer_value(clip, layer + 99, scale_x()));
}

TEST(ControlClipValues, SingleParameterMacroLinksFollowTheWrite) {
  auto clip = *clip::Clip::make_default();
  const auto layer = clip.layers[0].id;
  const auto meta = clip::metadata(ParameterType::ScaleX);
  clip::MacroParam param;
  param.target =
      clip::MacroTarget::param(clip::MacroOwner::of(clip::MacroOwnerKind::Transform), ParameterType::ScaleX);
  param.range = {meta.min, meta.max};
  param.layer_id = layer;
  clip.macros.links[2].params.push_back(param);
  ASSERT_TRUE(apply_to_clip_layer(clip, layer, scale_x(), 0.75f));
  EXPECT_NEAR(clip.macros.links[2].value, 0.75f, 1e-5f);
}

TEST(ControlClipValues, ModulatorOrdinalsBeyond255AreNeitherWrittenNorRead) {
  auto clip = *clip::Clip::make_default();
  const ModulationTarget far{clip::ParameterOwner::modulator(clip::ModulatorType::Oscillator, 256),
                             ParameterType::OscLevel};
  EXPECT_FALSE(control_write_address(0, far));
  EXPECT_FALSE(apply_to_clip_layer(clip, 0, far, 0.5f));
  EXPECT_FALSE(get_clip_layer_value(clip, 0, far));
  const ModulationTarget near{clip::ParameterOwner::modulator(clip::ModulatorType::Oscillator, 255),
                              ParameterType::OscLevel};
  EXPECT_EQ(
      control_write_address(0, near)->target,
      clip::WriteTarget::modulator(clip::ModulatorRef::by_position(clip::ModulatorType::Oscillator, 255),
                                   ParameterType::OscLevel));
}

TEST(ControlClipValues, MacroOverridesMapTheValueOverEachScope) {
  auto clip = *clip::Clip::make_default();
  const auto layer = clip.layers[0].id;
  clip::MacroParam param;
  param.target =
      clip::MacroTarget::param(clip::MacroOwner::of(clip::MacroOwnerKind::Transform), ParameterType::ScaleX);
  param.range = {0.2f, 0.8f};
  param.inverted = true;
  param.layer_id = layer;
  clip.macros.links[1].params.push_back(param);
  const auto overrides = resolve_macro_to_overrides(clip, 1, 0.25f);
  ASSERT_FALSE(overrides.empty());
  for (const auto& o : overrides) {
    EXPECT_FLOAT_EQ(o.value, 0.65f);
    EXPECT_EQ(o.target, param.target);
  }
  EXPECT_TRUE(resolve_macro_to_overrides(clip, 6, 0.25f).empty());
  EXPECT_TRUE(resolve_macro_to_overrides(clip, 0, 0.25f).empty());
}

TEST(ControlClipValues, InverseRange) {
  EXPECT_FLOAT_EQ(inverse_range({0.0f, 10.0f}, 2.5f), 0.25f);
  EXPECT_FLOAT_EQ(inverse_range({10.0f, 0.0f}, 2.5f), 0.75f);
  EXPECT_FLOAT_EQ(inverse_range({0.0f, 10.0f}, 20.0f), 1.0f);
  EXPECT_FLOAT_EQ(inverse_range({1.0f, 1.0f}, 5.0f), 0.0f);
}

}  // namespace control_values_test
