// Simple-layer views, building a layer's preset, handing a drawing or text
// to the preset's source node, and the macro owner of a parameter owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/graph/presets/view.hpp"
#include "engine/tests/graph_presets_test_support.hpp"

namespace graph_presets_view_test {

using namespace quorvexia::engine::graph::presets_test;
namespace clip = quorvexia::engine::clip;
namespace graph = quorvexia::engine::graph;

const clip::ClipModulationState kNoModulation{};
const graph::MacroValueMap kNoMacros{};

clip::SimpleLayerCommon layer_of(clip::InputMode mode) {
  clip::SimpleLayerCommon common;
  common.set_input_mode(mode);
  return common;
}

TEST(PresetView, SourceSettingsByInputMode) {
  for (clip::InputMode mode : {clip::InputMode::File, clip::InputMode::Ndi, clip::InputMode::LaserReceiver}) {
    const clip::SimpleLayerCommon common = layer_of(mode);
    const graph::SimpleLayerView view = graph::SimpleLayerView::of(common, kNoModulation, kNoMacros);
    EXPECT_EQ(view.input_mode, mode);
    EXPECT_FALSE(view.lissajous || view.shape || view.text || view.draw) << clip::name(mode);
  }
  const clip::SimpleLayerCommon text = layer_of(clip::InputMode::Text);
  EXPECT_TRUE(graph::SimpleLayerView::of(text, kNoModulation, kNoMacros).text);
  const clip::SimpleLayerCommon draw = layer_of(clip::InputMode::Draw);
  EXPECT_TRUE(graph::SimpleLayerView::of(draw, kNoModulation, kNoMacros).draw);
}

TEST(PresetView, ColourBlockForShapesAndTextOrByOverride) {
  struct Case {
    clip::InputMode mode;
    bool override_on;
    bool colour;
  };
  const Case cases[] = {
      {clip::InputMode::Shape, false, true}, {clip::InputMode::Text, false, true},
      {clip::InputMode::File, false, false}, {clip::InputMode::File, true, true},
      {clip::InputMode::Draw, false, false}, {clip::InputMode::Ndi, true, true},
  };
  for (const Case& c : cases) {
    clip::SimpleLayerCommon common = layer_of(c.mode);
    common.color_override = c.override_on;
    const graph::PresetGraph p =
        graph::SimpleLayerView::of(common, kNoModulation, kNoMacros).build_preset(kLayerId);
    EXPECT_EQ(p.colorize_node.has_value(), c.colour) << clip::name(c.mode) << " " << c.override_on;
  }
}

TEST(PresetView, LissajousLayerHandsOverItsOwnAxes) {
  clip::SimpleLayerCommon common = layer_of(clip::InputMode::Lissajous);
  auto& axes = *common.source.get_if<clip::LissajousSettings>();
  axes.z.level = 1.0f;
  axes.x.waveform = clip::WaveformType::Saw;
  axes.resolution = clip::ResolutionSetting::Low;
  const graph::PresetGraph p =
      graph::SimpleLayerView::of(common, kNoModulation, kNoMacros).build_preset(kLayerId);
  ASSERT_TRUE(p.z_oscillator_node && p.x_oscillator_node && p.curve_node);
  EXPECT_EQ(p.graph.nodes()[*p.x_oscillator_node].kind.get_if<graph::kinds::Oscillator>()->waveform,
            clip::WaveformType::Saw);
  EXPECT_EQ(p.graph.nodes()[*p.curve_node].kind.get_if<graph::kinds::ParametricCurve>()->resolution,
            clip::ResolutionSetting::Low);
}

TEST(PresetView, MacroOwnerOfParameterOwners) {
  clip::ClipModulationState m;
  m.modulators = {clip::Modulator::new_oscillator(30), clip::Modulator::new_noise(5),
                  clip::Modulator::new_oscillator(12)};
  using K = clip::OwnerKind;
  using MK = clip::MacroOwnerKind;
  struct Case {
    clip::ParameterOwner owner;
    std::optional<clip::MacroOwner> expected;
  };
  const Case cases[] = {
      {clip::ParameterOwner::of(K::XPhasor), clip::MacroOwner::of(MK::XOscillator)},
      {clip::ParameterOwner::of(K::ZOscillator), clip::MacroOwner::of(MK::ZOscillator)},
      {clip::ParameterOwner::of(K::DotterPhasor), clip::MacroOwner::of(MK::Dotter)},
      {clip::ParameterOwner::of(K::ShapePhasor), clip::MacroOwner::of(MK::Shape)},
      {clip::ParameterOwner::of(K::Transform), clip::MacroOwner::of(MK::Transform)},
      {clip::ParameterOwner::of(K::DotColor), std::nullopt},
      {clip::ParameterOwner::modulator(clip::ModulatorType::Oscillator, 0), std::nullopt},
      {clip::ParameterOwner::modulator(clip::ModulatorType::Oscillator, 2), clip::MacroOwner::modulator(12)},
      {clip::ParameterOwner::modulator(clip::ModulatorType::Oscillator, 3), std::nullopt},
      {clip::ParameterOwner::modulator(clip::ModulatorType::Noise, 1), clip::MacroOwner::modulator(5)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(graph::macro_owner_from(c.owner, m), c.expected) << clip::to_string(c.owner);
}

TEST(PresetView, DrawingAndTextGoOnlyToTheirOwnSourceNode) {
  const clip::SimpleLayerCommon draw_layer = layer_of(clip::InputMode::Draw);
  graph::PresetGraph draw =
      graph::SimpleLayerView::of(draw_layer, kNoModulation, kNoMacros).build_preset(kLayerId);
  clip::DrawSettings drawing;
  drawing.objects.push_back(clip::DrawObject::line(4, {0.0f, 0.0f}, {1.0f, 1.0f}, {255, 0, 0}));
  drawing.trail = 0.5f;

  // Into a text preset and a preset without a source node: nothing.
  const clip::SimpleLayerCommon text_layer = layer_of(clip::InputMode::Text);
  graph::PresetGraph text =
      graph::SimpleLayerView::of(text_layer, kNoModulation, kNoMacros).build_preset(kLayerId);
  const graph::NodeGraph text_before = text.graph;
  graph::move_draw_document_into_preset(text, drawing);
  EXPECT_EQ(text.graph, text_before);
  EXPECT_TRUE(text.graph.nodes().shares_with(text_before.nodes()));
  graph::PresetGraph sourceless = draw;
  sourceless.source_node.reset();
  graph::move_draw_document_into_preset(sourceless, drawing);
  EXPECT_EQ(sourceless.graph, draw.graph);

  const graph::NodeGraph draw_before = draw.graph;
  graph::move_draw_document_into_preset(draw, drawing);
  const auto* node = draw.graph.nodes()[*draw.source_node].kind.get_if<graph::kinds::Draw>();
  ASSERT_TRUE(node->document);
  EXPECT_EQ(node->document->objects(), drawing.objects);
  EXPECT_FALSE(draw_before.nodes()[*draw.source_node].kind.get_if<graph::kinds::Draw>()->document);
  graph::move_draw_document_into_preset(draw, clip::DrawSettings{});
  node = draw.graph.nodes()[*draw.source_node].kind.get_if<graph::kinds::Draw>();
  ASSERT_TRUE(node->document);
  EXPECT_TRUE(node->document->objects().empty());

  clip::TextSettings words;
  words.text = "hello";
  graph::move_text_settings_into_preset(draw, words);
  EXPECT_FALSE(draw.graph.nodes()[*draw.source_node].kind.is<graph::kinds::Text>());
  graph::move_text_settings_into_preset(text, words);
  EXPECT_EQ(text.graph.nodes()[*text.source_node].kind.get_if<graph::kinds::Text>()->settings, words);
}

}  // namespace graph_presets_view_test
