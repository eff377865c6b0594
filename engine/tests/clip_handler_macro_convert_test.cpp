// Macros moved onto node inputs when a simple layer becomes a node-graph
// layer: ranges in node units, which parameters move, which stay, and the
// all-layers parameters that gain node-input parameters.
#include <gtest/gtest.h>

#include <vector>

#include "engine/clip_handler/macro_convert.hpp"

namespace clip_handler_macro_convert_test {

namespace clip = quorvexia::engine::clip;
namespace graph = quorvexia::engine::graph;
using quorvexia::engine::clip_handler::BaseValueBindings;
using quorvexia::engine::clip_handler::remap_macros_to_converted_graph;

constexpr std::uint64_t kConverted = 1;
constexpr std::uint64_t kOther = 2;
constexpr std::uint64_t kNew = 9;

clip::Layer layer(std::uint64_t id) {
  clip::Layer l;
  l.id = id;
  return l;
}

clip::Clip two_layer_clip() {
  clip::Clip c;
  c.layers = clip::LayerList({layer(kConverted), layer(kOther)});
  c.modulation.modulators = {clip::Modulator::new_noise(40)};
  return c;
}

clip::MacroParam param(clip::MacroOwnerKind owner, clip::ParameterType type, float lo, float hi,
                       std::uint64_t layer = kConverted, bool all_layers = false) {
  return clip::MacroParam{.target = clip::MacroTarget::param(clip::MacroOwner::of(owner), type),
                          .range = {lo, hi},
                          .inverted = true,
                          .layer_id = layer,
                          .all_layers = all_layers};
}

clip::MacroParam node_param(std::uint64_t node, const char* key, float lo, float hi) {
  return clip::MacroParam{
      .target = clip::MacroTarget::node_input(node, key), .range = {lo, hi}, .layer_id = kNew};
}

clip::ModulationTarget target(clip::OwnerKind owner, clip::ParameterType type) {
  return {clip::ParameterOwner::of(owner), type};
}

const BaseValueBindings kBindings{
    {target(clip::OwnerKind::XOscillator, clip::ParameterType::OscPhase), {"add", 50, 1.0f}},
    // The x phasor's offset is carried by the same input.
    {target(clip::OwnerKind::XPhasor, clip::ParameterType::OscPhase), {"add", 50, 1.0f}},
    {target(clip::OwnerKind::Camera, clip::ParameterType::CameraTranslateX), {"translate_x", 60, 0.0f}},
    {target(clip::OwnerKind::Color, clip::ParameterType::ColorLightness), {"channel_2", 70, 0.0f}},
    {target(clip::OwnerKind::DotColor, clip::ParameterType::ColorHue), {"channel_0", 80, 0.0f}},
    {{clip::ParameterOwner::modulator(clip::ModulatorType::Noise, 1), clip::ParameterType::NoiseDetail},
     {"detail", 40, 0.0f}},
};

TEST(MacroConvert, LayerParametersMoveOntoTheirInputs) {
  clip::Clip c = two_layer_clip();
  c.macros.links[0].params = {
      param(clip::MacroOwnerKind::XOscillator, clip::ParameterType::OscPhase, 0.0f, 360.0f),
      param(clip::MacroOwnerKind::Camera, clip::ParameterType::CameraTranslateX, -2.5f, 2.5f),
      param(clip::MacroOwnerKind::Color, clip::ParameterType::ColorLevel, 0.0f, 1.0f)};
  c.macros.links[0].value = 0.3f;
  remap_macros_to_converted_graph(c, kConverted, kNew, kBindings);

  const std::vector<clip::MacroParam> expected{
      {.target = clip::MacroTarget::node_input(50, "add"),
       .range = {1.0f, 2.0f},
       .inverted = true,
       .layer_id = kNew},
      {.target = clip::MacroTarget::node_input(60, "translate_x"),
       .range = {-1.0f, 1.0f},
       .inverted = true,
       .layer_id = kNew},
      {.target = clip::MacroTarget::node_input(70, "channel_2"),
       .range = {0.0f, 1.0f},
       .inverted = true,
       .layer_id = kNew},
  };
  EXPECT_EQ(c.macros.links[0].params, expected);
  EXPECT_EQ(c.macros.links[0].value, 0.3f);
}

TEST(MacroConvert, WhatStays) {
  clip::Clip c = two_layer_clip();
  const std::vector<clip::MacroParam> kept{
      param(clip::MacroOwnerKind::Camera, clip::ParameterType::CameraTranslateX, -2.5f, 2.5f, kOther),
      clip::MacroParam{.target = clip::MacroTarget::param(clip::MacroOwner::modulator(40),
                                                          clip::ParameterType::NoiseDetail),
                       .layer_id = kConverted},
      node_param(50, "add", 0.0f, 1.0f),
      // No binding carries the dot colour or the transform.
      param(clip::MacroOwnerKind::Transform, clip::ParameterType::ShiftX, -1.0f, 1.0f),
  };
  c.macros.links[2].params = kept;
  const clip::Macros before = c.macros;
  remap_macros_to_converted_graph(c, kConverted, kNew, kBindings);
  EXPECT_EQ(c.macros, before);

  // Without bindings nothing changes at all.
  c.macros.links[1].params = {
      param(clip::MacroOwnerKind::XOscillator, clip::ParameterType::OscPhase, 0.0f, 360.0f)};
  const clip::Macros unbound = c.macros;
  remap_macros_to_converted_graph(c, kConverted, kNew, {});
  EXPECT_EQ(c.macros, unbound);
}

TEST(MacroConvert, AParameterOfAMissingLayerBelongsToTheFirst) {
  clip::Clip c = two_layer_clip();
  c.macros.links[0].params = {
      param(clip::MacroOwnerKind::Camera, clip::ParameterType::CameraTranslateX, 0.0f, 2.5f, 77)};
  remap_macros_to_converted_graph(c, kConverted, kNew, kBindings);
  ASSERT_EQ(c.macros.links[0].params.size(), 1u);
  EXPECT_EQ(c.macros.links[0].params[0].target, clip::MacroTarget::node_input(60, "translate_x"));

  clip::Clip second = two_layer_clip();
  second.macros.links[0].params = {
      param(clip::MacroOwnerKind::Camera, clip::ParameterType::CameraTranslateX, 0.0f, 2.5f, 77)};
  const clip::Macros before = second.macros;
  remap_macros_to_converted_graph(second, kOther, kNew, kBindings);
  EXPECT_EQ(second.macros, before);
}

TEST(MacroConvert, AllLayersParametersGainNodeInputs) {
  clip::Clip c = two_layer_clip();
  const clip::MacroParam everywhere =
      param(clip::MacroOwnerKind::Camera, clip::ParameterType::CameraTranslateX, -2.5f, 2.5f, kOther, true);
  c.macros.links[0].params = {everywhere};
  remap_macros_to_converted_graph(c, kConverted, kNew, kBindings);
  ASSERT_EQ(c.macros.links[0].params.size(), 2u);
  EXPECT_EQ(c.macros.links[0].params[0], everywhere);
  EXPECT_EQ(c.macros.links[0].params[1].target, clip::MacroTarget::node_input(60, "translate_x"));
  EXPECT_FALSE(c.macros.links[0].params[1].all_layers);

  // Unless a parameter of the converted layer already drives that target
  // (in any link).
  clip::Clip scoped = two_layer_clip();
  scoped.macros.links[0].params = {everywhere};
  scoped.macros.links[3].params = {
      param(clip::MacroOwnerKind::Camera, clip::ParameterType::CameraTranslateX, 0.0f, 1.0f)};
  remap_macros_to_converted_graph(scoped, kConverted, kNew, kBindings);
  EXPECT_EQ(scoped.macros.links[0].params, std::vector<clip::MacroParam>{everywhere});
  ASSERT_EQ(scoped.macros.links[3].params.size(), 1u);
  EXPECT_EQ(scoped.macros.links[3].params[0].range, (std::array<float, 2>{0.0f, 0.4f}));
}

}  // namespace clip_handler_macro_convert_test
