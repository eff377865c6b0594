// The preset-graph runtime: which edits keep the preset (defaults
// refreshed) and which build it again, and the sources of an evaluation.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/clip_handler/preset_runtime.hpp"

namespace clip_handler_preset_runtime_test {

namespace qc = quorvexia::engine::clip;
namespace qh = quorvexia::engine::clip_handler;
namespace qg = quorvexia::engine::graph;
using P = qc::ParameterType;

constexpr std::uint64_t kClip = 40;
constexpr std::uint64_t kLayer = 7;
constexpr std::uint64_t kOscillator = 1;
constexpr std::uint64_t kSequencer = 2;

qc::ModulationRouting routing(std::uint64_t id, std::uint64_t source, qc::OwnerKind owner, P param,
                              float amount = 1.0f, std::optional<std::uint64_t> layer = kLayer) {
  qc::ModulationRouting r;
  r.id = id;
  r.source_id = source;
  r.target = qc::ModulationTarget{qc::ParameterOwner::of(owner), param};
  r.layer_id = layer;
  r.amount = amount;
  return r;
}

// A shape layer with an oscillator routed to the shape's size and a
// sequencer routed to the colour's hue, and its runtime.
struct Layer {
  qc::SimpleLayerCommon common;
  qc::ClipModulationState modulation;
  qg::MacroValueMap macros;
  qh::PresetGraphRuntime runtime{kClip, kLayer, qg::Evaluator{}};
  qh::EvalTime time{};
  qh::AudioTable audio;
  qh::SpectrumTable spectra;
  qh::ControlSnapshots controls;

  Layer() {
    modulation.modulators = {qc::Modulator::new_oscillator(kOscillator),
                             qc::Modulator::new_sequencer(kSequencer)};
    modulation.routings = {routing(10, kOscillator, qc::OwnerKind::Shape, P::ShapeSize, 0.5f),
                           routing(11, kSequencer, qc::OwnerKind::Color, P::ColorHue)};
    runtime.sync(view());
  }
  qg::SimpleLayerView view() const { return qg::SimpleLayerView::of(common, modulation, macros); }
  qh::SourceInputs inputs() const { return {time, audio, spectra, controls}; }
  qc::ShapeSettings& shape() { return *common.source.get_if<qc::ShapeSettings>(); }
  qc::Modulator& sequencer() { return modulation.modulators[1]; }

  // Syncs again after an evaluation compiled the preset; true when the
  // preset was built anew (a new preset has not been compiled yet).
  bool sync_rebuilds() {
    EXPECT_TRUE(runtime.sources(nullptr, inputs(), std::nullopt).has_value());
    EXPECT_TRUE(runtime.preset->compiled.has_value());
    runtime.sync(view());
    return !runtime.preset->compiled.has_value();
  }
};

TEST(ClipHandlerPresetRuntime, StructuralEditsRebuildAndOthersRefreshDefaults) {
  struct Case {
    std::string what;
    std::function<void(Layer&)> edit;
    bool rebuilds;
  };
  const Case cases[] = {
      {"nothing", [](Layer&) {}, false},
      {"layer colour", [](Layer& l) { l.common.color = qc::LayerColor::hsl(120.0f, 1.0f, 0.5f); }, false},
      {"shape size", [](Layer& l) { l.shape().size = 0.7f; }, true},
      {"shape kind", [](Layer& l) { l.shape().kind = qc::ShapeKind::Polygon; }, true},
      {"routing amount", [](Layer& l) { l.modulation.routings[0].amount = 0.6f; }, true},
      {"routing added",
       [](Layer& l) {
         l.modulation.routings.push_back(routing(12, kOscillator, qc::OwnerKind::Shape, P::ShapeScaleX));
       },
       true},
      {"routing removed", [](Layer& l) { l.modulation.routings.pop_back(); }, true},
      {"routing moved to another layer", [](Layer& l) { l.modulation.routings[0].layer_id = kLayer + 1; },
       true},
      {"oscillator waveform",
       [](Layer& l) { l.modulation.modulators[0].oscillator.waveform = qc::WaveformType::Saw; }, false},
      {"sequencer polarity, plain routing", [](Layer& l) { l.sequencer().sequencer_params.bipolar = true; },
       false},
      {"sequencer polarity, inverted routing",
       [](Layer& l) {
         l.modulation.routings[1].invert = true;
         l.runtime.sync(l.view());
         l.sequencer().sequencer_params.bipolar = true;
       },
       true},
      {"modulator added", [](Layer& l) { l.modulation.modulators.push_back(qc::Modulator::new_noise(3)); },
       true},
      {"colour override on a shape", [](Layer& l) { l.common.color_override = true; }, false},
      {"duplicator of two", [](Layer& l) { l.common.duplicator.amount = 2; }, true},
      {"camera turned", [](Layer& l) { l.common.camera.pan = 10.0f; }, true},
      {"dotter on", [](Layer& l) { l.common.dotter.enabled = true; }, true},
      {"another layer's dot colour routing",
       [](Layer& l) {
         l.common.dotter.enabled = true;
         l.modulation.routings.push_back(
             routing(13, kOscillator, qc::OwnerKind::DotColor, P::ColorHue, 1.0f, kLayer + 1));
         l.runtime.sync(l.view());
       },
       false},
  };
  for (const auto& c : cases) {
    Layer layer;
    c.edit(layer);
    EXPECT_EQ(layer.sync_rebuilds(), c.rebuilds) << c.what;
    EXPECT_FALSE(layer.sync_rebuilds()) << c.what << ": a second sync keeps the preset";
  }
}

TEST(ClipHandlerPresetRuntime, ColourOverrideRebuildsAFileLayerAndNewBlocksAppear) {
  Layer file;
  file.common.set_input_mode(qc::InputMode::File);
  file.runtime.sync(file.view());
  file.common.color_override = true;
  EXPECT_TRUE(file.sync_rebuilds());
  EXPECT_TRUE(file.runtime.preset->colorize_node.has_value());

  Layer dup;
  dup.common.duplicator.amount = 2;
  dup.runtime.sync(dup.view());
  EXPECT_TRUE(dup.runtime.preset->duplicator_node.has_value());
}

TEST(ClipHandlerPresetRuntime, KeptPresetTakesTheNewColourAndSyncDropsTheSourceNodes) {
  Layer layer;
  ASSERT_TRUE(layer.runtime.sources(nullptr, layer.inputs(), std::nullopt));
  EXPECT_TRUE(layer.runtime.source_nodes_current);
  const std::size_t color = *layer.runtime.preset->color_node;
  const auto lightness = [&] {
    return layer.runtime.preset->graph.nodes()[color].inputs.find("channel_2")->second.default_value;
  };
  const float before = lightness();
  layer.common.color = qc::LayerColor::hsl(0.0f, 1.0f, 0.25f);
  EXPECT_FALSE(layer.sync_rebuilds());
  EXPECT_NE(lightness(), before);
  EXPECT_FALSE(layer.runtime.source_nodes_current);
}

TEST(ClipHandlerPresetRuntime, SourcesNeedAPresetThatCompiles) {
  qh::PresetGraphRuntime empty{kClip, kLayer, qg::Evaluator{}};
  Layer layer;
  EXPECT_FALSE(empty.sources(nullptr, layer.inputs(), std::nullopt).has_value());

  const auto prepared = layer.runtime.sources(nullptr, layer.inputs(), qh::LaserContext::member(1, 3));
  ASSERT_TRUE(prepared.has_value());
  EXPECT_EQ(prepared->graph, &*layer.runtime.preset->compiled);
  EXPECT_EQ(prepared->sources.laser_count, 3u);
  auto frame = layer.runtime.evaluator.evaluate_frame_with_sources(*prepared->graph, prepared->sources);
  ASSERT_TRUE(frame.has_value());
  EXPECT_FALSE((*frame)->empty());
}

}  // namespace clip_handler_preset_runtime_test
