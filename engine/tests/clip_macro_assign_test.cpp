#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/macros/macro_values.hpp"
#include "engine/clip/write.hpp"
#include "engine/graph/kinds/generators.hpp"
#include "engine/graph/kinds/routing.hpp"
#include "engine/tests/clip_edit_fixtures.hpp"

namespace clip_macro_assign_test {

using namespace clip_edit_fixtures;
namespace graph = quorvexia::engine::graph;
using clip::InputMode;
using clip::MacroOwner;
using clip::MacroOwnerKind;
using clip::MacroParam;
using clip::MacroPosition;
using clip::Macros;
using clip::MacroSlot;
using clip::MacroTarget;
using clip::ModulatorType;
using P = clip::ParameterType;

const MacroTarget kHue = MacroTarget::param(MacroOwner::of(MacroOwnerKind::Color), P::ColorHue);
const MacroTarget kNoise7 = MacroTarget::param(MacroOwner::modulator(7), P::NoiseLevel);

MacroParam param(MacroTarget t, std::uint64_t layer, bool all_layers = false,
                 std::array<float, 2> range = {0, 1}) {
  return MacroParam{std::move(t), range, false, layer, all_layers};
}

TEST(MacroSlots, SlotKeysAndSearches) {
  EXPECT_EQ(param(kHue, 7, true).slot_key(), (MacroSlot{kHue, std::nullopt}));
  EXPECT_EQ(param(kHue, 7, false).slot_key(), (MacroSlot{kHue, 7}));
  EXPECT_EQ(param(kNoise7, 3).slot_key(), (MacroSlot{kNoise7, std::nullopt}));
  const MacroTarget node = MacroTarget::node_input(4, "gain");
  EXPECT_EQ(param(node, 2, true).slot_key(), (MacroSlot{node, 2}));

  Macros m;
  m.links[1].params = {param(kNoise7, 3), param(node, 2, true)};
  m.links[4].params = {param(kNoise7, 3)};
  EXPECT_FALSE(m.find_slot(kNoise7, 3));
  EXPECT_EQ(m.find_slot(kNoise7, std::nullopt), (MacroPosition{1, 0}));
  EXPECT_EQ(m.resolve(kNoise7, 3), (MacroPosition{1, 0}));
  EXPECT_EQ(m.find_slot(node, 2), (MacroPosition{1, 1}));
  EXPECT_FALSE(m.find_slot(node, std::nullopt));
  EXPECT_EQ(m.find_link_for_param(node, 2), 1u);
  EXPECT_FALSE(m.slot_position(6, MacroSlot{kNoise7, std::nullopt}));
  EXPECT_FALSE(m.clear_slot(6, MacroSlot{kNoise7, std::nullopt}));
  EXPECT_FALSE(m.assign_param_with_range(6, kHue, 1, {0, 1}));
  EXPECT_TRUE(m.clear_slot(4, MacroSlot{kNoise7, std::nullopt}));
  EXPECT_TRUE(m.links[4].params.empty());
}

TEST(MacroSlots, AssigningMovesAParameterBetweenLinks) {
  Macros m;
  m.links[0].params = {param(kHue, 5, false, {2, 3})};
  EXPECT_TRUE(m.assign_param_with_range(2, kHue, 5, {0, 360}));
  EXPECT_TRUE(m.links[0].params.empty());
  ASSERT_EQ(m.links[2].params.size(), 1u);
  EXPECT_EQ(m.links[2].params[0], param(kHue, 5, false, {0, 360}));
  // The same link already drives it on that layer: the old range stays.
  EXPECT_FALSE(m.assign_param_with_range(2, kHue, 5, {1, 2}));
  EXPECT_EQ(m.links[2].params[0].range, (std::array<float, 2>{0, 360}));

  // A link driving it on all layers covers a one-layer assignment, which is
  // still taken from the other links.
  Macros n;
  n.links[3].params = {param(kHue, 1, true)};
  n.links[0].params = {param(kHue, 9)};
  EXPECT_FALSE(n.assign_param_with_range(3, kHue, 9, {0, 1}));
  EXPECT_TRUE(n.links[0].params.empty());
  EXPECT_EQ(n.links[3].params.size(), 1u);
}

TEST(MacroSlots, SwitchingToAllLayersMergesDuplicates) {
  Macros m;
  m.links[1].params = {param(kHue, 4), param(kNoise7, 0), param(kHue, 2), param(kHue, 9)};
  m.links[5].params = {param(kHue, 1, true)};
  m.set_all_layers(1, 2, true);
  ASSERT_EQ(m.links[1].params.size(), 2u);
  EXPECT_EQ(m.links[1].params[0].target, kNoise7);
  EXPECT_EQ(m.links[1].params[1], param(kHue, 2, true));
  EXPECT_TRUE(m.links[5].params.empty());
  const Macros before = m;
  m.set_all_layers(1, 2, false);  // index equal to the count
  EXPECT_EQ(m, before);
}

TEST(MacroSlots, ScopesGiveWayToOneLayerAssignments) {
  clip::Clip c = clip_of({simple_layer(10, InputMode::Shape), simple_layer(11, InputMode::Shape),
                          simple_layer(12, InputMode::Shape)});
  c.macros.links[0].params = {param(kHue, 0, true)};
  c.macros.links[3].params = {param(kHue, 11)};
  using Scopes = std::vector<std::optional<std::uint64_t>>;
  EXPECT_EQ(c.macro_param_scopes(c.macros.links[0].params[0]), (Scopes{10, 12}));
  EXPECT_EQ(c.macro_param_scopes(c.macros.links[3].params[0]), (Scopes{11}));
  EXPECT_EQ(c.macro_param_scopes(param(kHue, 99)), (Scopes{10}));  // its layer was deleted
  EXPECT_EQ(c.macro_param_scopes(param(kNoise7, 11)), (Scopes{std::nullopt}));
  EXPECT_EQ(clip_of({}).macro_param_scopes(param(kHue, 1)), Scopes{});
  c.macros.links[4].params = {param(kHue, 10), param(kHue, 12)};
  EXPECT_EQ(c.macro_param_scopes(c.macros.links[0].params[0]), Scopes{});
  c.macros.links[3].params.clear();
  c.macros.links[4].params.clear();
  EXPECT_EQ(c.macro_param_scopes(c.macros.links[0].params[0]), (Scopes{std::nullopt}));
}

TEST(MacroSlots, TargetsFromParameterOwners) {
  const std::pair<std::uint64_t, ModulatorType> mods[] = {
      {5, ModulatorType::Oscillator}, {8, ModulatorType::Sequencer}, {9, ModulatorType::Sequencer}};
  const auto from = [&](clip::ParameterOwner o, P p) { return MacroTarget::from_param_owner(o, p, mods); };
  const auto seq = [](std::uint64_t n) {
    return clip::ParameterOwner::modulator(ModulatorType::Sequencer, n);
  };
  EXPECT_EQ(from(seq(2), P::SequencerBipolar),
            MacroTarget::param(MacroOwner::modulator(9), P::SequencerBipolar));
  EXPECT_EQ(from(seq(1), P::SequencerBipolar),
            MacroTarget::param(MacroOwner::modulator(8), P::SequencerBipolar));
  EXPECT_FALSE(from(seq(0), P::SequencerBipolar));
  EXPECT_FALSE(from(seq(3), P::SequencerBipolar));
  EXPECT_FALSE(from(clip::ParameterOwner::of(clip::OwnerKind::DotColor), P::ColorHue));
  EXPECT_EQ(from(clip::ParameterOwner::of(clip::OwnerKind::XPhasor), P::PhasorOffset),
            MacroTarget::param(MacroOwner::of(MacroOwnerKind::XOscillator), P::PhasorOffset));
}

// ---- values ----

TEST(MacroValues, MappingAndReverseSync) {
  EXPECT_EQ(clip::macro_lerp(2, 6, 0), 2.0f);
  EXPECT_EQ(clip::macro_lerp(2, 6, 0.5f), 4.0f);
  EXPECT_EQ(clip::macro_lerp(2, 6, 1.5f), 8.0f);
  EXPECT_EQ(clip::macro_lerp(6, 2, 0), 6.0f);
  // Finite ends never give an infinite parameter value.
  EXPECT_EQ(clip::macro_lerp(-3e38f, 3e38f, 1), 3e38f);
  EXPECT_EQ(clip::macro_lerp(-3e38f, 3e38f, 2), std::numeric_limits<float>::max());
  EXPECT_EQ(clip::macro_inverse_lerp(0, 10, 2.5f), 0.25f);
  EXPECT_EQ(clip::macro_inverse_lerp(0, 10, -4), 0.0f);

  clip::Clip c = clip_of({simple_layer(1, InputMode::Shape), simple_layer(2, InputMode::Shape)});
  const MacroTarget scale = MacroTarget::param(MacroOwner::of(MacroOwnerKind::Transform), P::ScaleX);
  const auto scale_of = [&c](std::size_t i) { return common_of(c, i).output.scale_x; };
  c.macros.links[0].params = {param(scale, 0, true, {2, 6})};
  EXPECT_FALSE(c.apply_macro_value(6, 0.5f));
  ASSERT_TRUE(c.apply_macro_value(0, 0.5f));
  EXPECT_EQ(scale_of(0), 4.0f);
  EXPECT_EQ(scale_of(1), 4.0f);
  c.macros.links[0].params[0].inverted = true;
  ASSERT_TRUE(c.apply_macro_value(0, 0.0f));
  EXPECT_EQ(scale_of(1), 6.0f);

  c.macros.links[0].params[0] = param(scale, 0, true, {0, 10});
  for (const auto& [value, knob, inverted] :
       {std::tuple{2.5f, 0.25f, false}, {2.5f, 0.75f, true}, {12.0f, 1.0f, false}}) {
    c.layers.make_mut()[0].content.common_mut().output.scale_x = value;
    c.macros.links[0].params[0].inverted = inverted;
    EXPECT_EQ(c.macros.links[0].calculate_reverse_sync_value(c), knob) << value;
  }
  // Two params, or one that cannot be read, keep the knob where it is.
  c.macros.links[0].value = 0.3f;
  c.macros.links[1].params = {param(kHue, 1), param(kHue, 2)};
  c.macros.links[1].value = 0.4f;
  c.macros.links[2].params = {
      param(MacroTarget::param(MacroOwner::of(MacroOwnerKind::Text), P::TextTrim), 1)};
  c.macros.links[2].value = 0.6f;
  c.layers.make_mut()[0].content.common_mut().output.scale_x = 5.0f;
  c.sync_single_param_links();
  EXPECT_EQ(c.macros.links[0].value, 0.5f);
  EXPECT_EQ(c.macros.links[1].value, 0.4f);
  EXPECT_EQ(c.macros.links[2].value, 0.6f);
  // A range that is NaN gives no knob value rather than a NaN one.
  c.macros.links[0].params[0].range = {std::numeric_limits<float>::quiet_NaN(), 1.0f};
  EXPECT_FALSE(c.macros.links[0].calculate_reverse_sync_value(c));
}

TEST(MacroValues, TargetBoundsAndTempoOverride) {
  graph::NodeList nodes;
  nodes.push_back(graph::NodeSpec::defaults_for(graph::kinds::Output{}, 0, {0, 0}));
  nodes.push_back(graph::NodeSpec::defaults_for(graph::kinds::Phasor{true}, 1, {0, 0}));
  nodes.push_back(graph::NodeSpec::defaults_for(graph::kinds::Oscillator{}, 2, {0, 0}));
  clip::Clip c =
      clip_of({graph_layer(3, graph::NodeGraph(std::move(nodes), 0)), simple_layer(4, InputMode::Lissajous)});
  EXPECT_EQ(c.macro_target_bounds(kHue, 999), (std::array<float, 2>{0, 360}));
  EXPECT_EQ(c.macro_target_bounds(MacroTarget::node_input(2, "cycles"), 3), (std::array<float, 2>{0, 32}));
  EXPECT_FALSE(c.macro_target_bounds(MacroTarget::node_input(2, "cycles"), 4));
  EXPECT_FALSE(c.macro_target_bounds(MacroTarget::node_input(2, "nope"), 3));

  EXPECT_TRUE(param(MacroTarget::node_input(1, "speed_hz"), 3).speed_overridden_by_bpm_sync(c.layers, {}));
  EXPECT_FALSE(param(MacroTarget::node_input(2, "speed_hz"), 3).speed_overridden_by_bpm_sync(c.layers, {}));
  const MacroTarget x_speed =
      MacroTarget::param(MacroOwner::of(MacroOwnerKind::XOscillator), P::PhasorSpeedHz);
  const MacroParam global = param(x_speed, 0, true);
  EXPECT_FALSE(global.speed_overridden_by_bpm_sync(c.layers, {}));  // the first layer has no oscillators
  const MacroParam on_4 = param(x_speed, 4);
  EXPECT_FALSE(on_4.speed_overridden_by_bpm_sync(c.layers, {}));
  ASSERT_TRUE(write_param(c, clip::LayerScope::specific(4),
                          clip::WriteTarget::component(clip::ComponentOwner::XOscillator, P::PhasorBpmSync),
                          0.5f));
  EXPECT_TRUE(on_4.speed_overridden_by_bpm_sync(c.layers, {}));
  EXPECT_FALSE(param(kHue, 4).speed_overridden_by_bpm_sync(c.layers, {}));
  EXPECT_FALSE(on_4.speed_overridden_by_bpm_sync(clip::LayerList(), {}));
  std::vector<clip::Modulator> mods = {clip::Modulator::new_oscillator(7)};
  mods[0].oscillator.phase_bpm_sync = true;
  EXPECT_TRUE(param(MacroTarget::param(MacroOwner::modulator(7), P::PhasorSpeedHz), 0)
                  .speed_overridden_by_bpm_sync(c.layers, mods));
}

// ---- pruning and merging ----

TEST(MacroPruning, LayersModulatorsAndNodes) {
  const MacroTarget node = MacroTarget::node_input(12, "gain");
  Macros m;
  m.links[0].params = {param(kHue, 4), param(node, 4), param(kHue, 4, true), param(kNoise7, 4)};
  m.links[5].params = {param(kNoise7, 1),
                       param(MacroTarget::param(MacroOwner::modulator(8), P::NoiseLevel), 1)};
  Macros layers_gone = m;
  layers_gone.remove_layer_params(4);
  EXPECT_EQ(layers_gone.links[0].params, (std::vector<MacroParam>{param(kHue, 4, true), param(kNoise7, 4)}));
  m.remove_modulator_params(7);
  EXPECT_EQ(m.links[0].params.size(), 3u);
  ASSERT_EQ(m.links[5].params.size(), 1u);
  EXPECT_EQ(m.links[5].params[0].target.modulator_owner()->modulator_id, 8u);

  Macros extract;
  extract.links[2].value = 0.9f;
  extract.links[2].params = {param(kHue, 1), param(kHue, 2), param(kHue, 3), param(kHue, 0, true),
                             param(kNoise7, 3)};
  const Macros extracted = extract.for_extracted_layer(2);
  EXPECT_EQ(extracted.links[2].params,
            (std::vector<MacroParam>{param(kHue, 2), param(kHue, 0, true), param(kNoise7, 3)}));
  EXPECT_EQ(extracted.links[2].value, 0.9f);
  EXPECT_EQ(extract.links[2].params.size(), 5u);

  graph::NodeList nodes;
  nodes.push_back(graph::NodeSpec::defaults_for(graph::kinds::Output{}, 0, {0, 0}));
  clip::Clip c =
      clip_of({graph_layer(3, graph::NodeGraph(nodes, 0)), graph_layer(5, graph::NodeGraph(nodes, 0))});
  c.macros.links[0].params = {param(node, 3), param(MacroTarget::node_input(0, "frame"), 3), param(node, 5),
                              param(node, 99), param(kHue, 3)};
  clip::Clip other_layer = c;
  other_layer.prune_stale_macro_node_params(5);
  EXPECT_EQ(other_layer.macros.links[0].params.size(), 4u);  // the layer-99 param judges against layer 3
  c.prune_stale_macro_node_params(3);
  EXPECT_EQ(c.macros.links[0].params, (std::vector<MacroParam>{param(MacroTarget::node_input(0, "frame"), 3),
                                                               param(node, 5), param(kHue, 3)}));
  clip::Clip simple = clip_of({simple_layer(3, InputMode::Shape)});
  simple.macros = c.macros;
  simple.prune_stale_macro_node_params(3);
  EXPECT_EQ(simple.macros, c.macros);
}

TEST(MacroMerging, OtherClipsParamsComeAlong) {
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> layers = {{10, 20}, {11, 21}};
  Macros source;
  source.links[0].value = 0.8f;
  source.links[0].params = {param(kHue, 0, true)};
  Macros dest;
  dest.merge_from(source, layers, {});
  EXPECT_EQ(dest.links[0].params, (std::vector<MacroParam>{param(kHue, 20), param(kHue, 21)}));
  EXPECT_EQ(dest.links[0].value, 0.8f);

  // A one-layer assignment of the same target on the source comes over by
  // itself; the all-layers one skips that layer.
  source.links[2].params = {param(kHue, 11), param(kHue, 12)};
  Macros dest2;
  dest2.links[2].params = {param(kHue, 21)};
  dest2.links[2].value = 0.1f;
  dest2.merge_from(source, layers, {});
  EXPECT_EQ(dest2.links[0].params, (std::vector<MacroParam>{param(kHue, 20)}));
  EXPECT_EQ(dest2.links[2].params, (std::vector<MacroParam>{param(kHue, 21), param(kHue, 21)}));
  EXPECT_EQ(dest2.links[2].value, 0.1f);

  Macros mods;
  mods.links[1].params = {param(MacroTarget::param(MacroOwner::modulator(5), P::NoiseLevel), 3, true)};
  Macros skipped;
  skipped.merge_from(mods, layers, {});
  EXPECT_TRUE(skipped.links[1].params.empty());
  EXPECT_EQ(skipped.links[1].value, 0.5f);
  Macros mapped;
  mapped.merge_from(mods, layers, {{5, 9}});
  EXPECT_EQ(
      mapped.links[1].params,
      (std::vector<MacroParam>{param(MacroTarget::param(MacroOwner::modulator(9), P::NoiseLevel), 0, true)}));
}

}  // namespace clip_macro_assign_test
