// The read-outs of a layer's modulation: node values, modulated values in
// parameter units, routing curve positions, envelope phases and the scalar
// previews of a simple layer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/param_metadata.hpp"
#include "engine/clip_handler/preset_runtime.hpp"

namespace clip_handler_node_values_test {

namespace qc = quorvexia::engine::clip;
namespace qh = quorvexia::engine::clip_handler;
namespace qg = quorvexia::engine::graph;
using P = qc::ParameterType;
using qg::LiveScalar;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::uint64_t kClip = 40;
constexpr std::uint64_t kLayer = 7;

qc::ModulationTarget target(qc::OwnerKind owner, P param) { return {qc::ParameterOwner::of(owner), param}; }

LiveScalar single(float v) { return LiveScalar{LiveScalar::Value{v}}; }
LiveScalar varying(float lo, float hi, float first) {
  LiveScalar::Range r{lo, hi, {}};
  r.samples.fill(hi);
  r.samples[0] = first;
  return LiveScalar{r};
}

// A preset of plain nodes whose output values are set by hand.
struct Bound {
  qg::PresetGraph preset;
  qh::NodeValues values;
  qg::ScalarSnapshot scalars;

  // Adds a node whose output 0 reads `value`; answers its index.
  std::size_t node(std::optional<LiveScalar> value) {
    qg::GraphBuilder builder;
    builder.nodes = preset.graph.nodes().get();
    builder.next_id = builder.nodes.size();
    const std::size_t index = builder.add_node(qg::kinds::Output{}, 900 + builder.nodes.size());
    const std::uint64_t id = builder.nodes[index].stable_id;
    preset.graph = qg::NodeGraph(std::move(builder.nodes), 900);
    if (value) scalars.insert_or_assign(qg::OutputRef{id, 0}, *value);
    values.scalars = std::make_shared<const qg::ScalarSnapshot>(scalars);
    return index;
  }
};

TEST(ClipHandlerNodeValues, ModulatedValuesInParameterUnits) {
  const qc::ParameterMetadata size = qc::metadata(P::ShapeSize);
  struct Case {
    qc::ModulationTarget target;
    LiveScalar graph_value;
    LiveScalar expected;
  };
  const Case cases[] = {
      {target(qc::OwnerKind::Color, P::ColorHue), single(1.25f), single(90.0f)},  // wraps 450 into 0..360
      {target(qc::OwnerKind::Shape, P::ShapeSize), single(size.max / size.graph_scale + 1.0f),
       single(size.max)},
      {target(qc::OwnerKind::Shape, P::ShapeSize), single(kNaN), single(size.default_value)},
      // Both ends above the range: one value once converted.
      {target(qc::OwnerKind::Shape, P::ShapeSize), varying(1e6f, 2e6f, 1e6f), single(size.max)},
  };
  for (const auto& c : cases) {
    Bound b;
    b.preset.bindings.modulated_inputs[c.target] = b.node(c.graph_value);
    const auto out = qh::modulated_param_values(&b.preset, b.values);
    ASSERT_EQ(out.count(c.target), 1u);
    EXPECT_EQ(out.at(c.target), c.expected);
  }

  Bound spread;
  const auto hue = target(qc::OwnerKind::Color, P::ColorHue);
  spread.preset.bindings.modulated_inputs[hue] = spread.node(varying(0.25f, 0.5f, 0.25f));
  const auto out = qh::modulated_param_values(&spread.preset, spread.values);
  const auto& range = std::get<LiveScalar::Range>(out.at(hue).value);
  EXPECT_FLOAT_EQ(range.min, 90.0f);
  EXPECT_FLOAT_EQ(range.max, 180.0f);
  EXPECT_FLOAT_EQ(range.samples[0], 90.0f);
}

TEST(ClipHandlerNodeValues, ModulatedValuesNeedANodeWithAValue) {
  Bound b;
  const auto hue = target(qc::OwnerKind::Color, P::ColorHue);
  const auto size = target(qc::OwnerKind::Shape, P::ShapeSize);
  b.preset.bindings.modulated_inputs[hue] = b.node(std::nullopt);
  b.preset.bindings.modulated_inputs[size] = 99;  // past the node list
  EXPECT_TRUE(qh::modulated_param_values(&b.preset, b.values).empty());
  EXPECT_TRUE(qh::modulated_param_values(nullptr, b.values).empty());
}

TEST(ClipHandlerNodeValues, CurvePositions) {
  struct Case {
    LiveScalar value;
    bool bipolar;
    std::optional<float> position;
  };
  const Case cases[] = {
      {single(-1.0f), true, 0.0f}, {single(0.0f), true, 0.5f},           {single(1.3f), false, 1.0f},
      {single(kNaN), false, {}},   {varying(0, 1, 0.25f), false, 0.25f},
  };
  for (const auto& c : cases) {
    Bound b;
    const auto t = target(qc::OwnerKind::Shape, P::ShapeSize);
    b.preset.bindings.remap_sources[t] = qg::RemapSource{b.node(c.value), c.bipolar};
    const auto out = qh::routing_curve_positions(&b.preset, b.values);
    if (c.position) {
      ASSERT_EQ(out.count(t), 1u);
      EXPECT_FLOAT_EQ(out.at(t), *c.position);
    } else {
      EXPECT_TRUE(out.empty());
    }
  }
}

TEST(ClipHandlerNodeValues, RefreshReplacesMapsOnlyWhenItMust) {
  qh::NodeValues values;
  const auto empty_scalars = values.scalars;
  qg::Evaluator evaluator;
  values.refresh(evaluator, nullptr);
  EXPECT_EQ(values.scalars, empty_scalars);  // an empty map is not replaced

  values.scalars =
      std::make_shared<const qg::ScalarSnapshot>(qg::ScalarSnapshot{{qg::OutputRef{1, 0}, single(1)}});
  const auto held = values.scalars;
  values.refresh(evaluator, nullptr);
  EXPECT_TRUE(values.scalars->empty());
  EXPECT_EQ(held->size(), 1u);  // a holder keeps the old map
}

// A simple layer with its runtime, ticked as the layer tick does.
struct Layer {
  qc::SimpleLayerCommon common;
  qc::ClipModulationState modulation;
  qg::MacroValueMap macros;
  qh::PresetGraphRuntime runtime{kClip, kLayer, qg::Evaluator{}};
  qh::EvalTime time{};
  qh::AudioTable audio;
  qh::SpectrumTable spectra;
  qh::ControlSnapshots controls;

  qh::SourceInputs inputs() const { return {time, audio, spectra, controls}; }
  // One tick at `seconds`: sync, evaluate, node values, previews.
  void tick(double seconds) {
    time.seconds = seconds;
    runtime.sync(qg::SimpleLayerView::of(common, modulation, macros));
    auto prepared = runtime.sources(nullptr, inputs(), std::nullopt);
    ASSERT_TRUE(prepared.has_value());
    ASSERT_TRUE(
        runtime.evaluator.evaluate_frame_with_sources(*prepared->graph, prepared->sources).has_value());
    runtime.node_values.refresh(runtime.evaluator, runtime.nodes());
    qh::rebuild_scalar_previews(runtime.previews, runtime.preset ? &*runtime.preset : nullptr, modulation,
                                runtime.evaluator, &prepared->sources);
  }
};

TEST(ClipHandlerNodeValues, PreviewsOfConnectedAxesAndPeriodicModulators) {
  Layer lissajous;
  lissajous.common.set_input_mode(qc::InputMode::Lissajous);  // z at level 0: not connected
  lissajous.tick(0.0);
  EXPECT_EQ(lissajous.runtime.previews.size(), 2u);
  EXPECT_TRUE(lissajous.runtime.previews.contains({qh::ScalarPreviewKind::SynthX, 0}));
  EXPECT_TRUE(lissajous.runtime.previews.contains({qh::ScalarPreviewKind::SynthY, 0}));

  Layer modulated;
  modulated.modulation.modulators = {qc::Modulator::new_audio(1), qc::Modulator::new_noise(2)};
  modulated.tick(0.0);
  ASSERT_EQ(modulated.runtime.previews.size(), 1u);
  EXPECT_TRUE(modulated.runtime.previews.contains(qh::ScalarPreviewTarget::modulator(2)));

  EXPECT_EQ(&qh::empty_scalar_previews(), &qh::empty_scalar_previews());
  EXPECT_TRUE(qh::empty_scalar_previews().empty());
}

TEST(ClipHandlerNodeValues, EnvelopePhasesOfRunningEnvelopes) {
  Layer layer;
  layer.modulation.modulators = {qc::Modulator::new_envelope(1), qc::Modulator::new_envelope(2)};
  layer.modulation.modulators[0].envelope_params.duration = 2.0f;
  layer.modulation.modulators[1].envelope_params.duration = 0.0f;
  for (const auto& [id, param] : {std::pair{1u, P::ColorSaturation}, std::pair{2u, P::ColorHue}}) {
    qc::ModulationRouting r;
    r.id = 10 + id;
    r.source_id = id;
    r.target = target(qc::OwnerKind::Color, param);
    r.layer_id = kLayer;
    r.amount = 0.1f;
    layer.modulation.routings.push_back(r);
  }
  layer.tick(0.0);
  EXPECT_TRUE(qh::modulator_envelope_phases(layer.modulation, layer.runtime.evaluator, 0.0f).empty());
  layer.runtime.evaluator.trigger_envelope(1, 1.0f);
  layer.runtime.evaluator.trigger_envelope(2, 1.0f);
  layer.tick(1.0);
  const auto half = qh::modulator_envelope_phases(layer.modulation, layer.runtime.evaluator, 2.0f);
  ASSERT_EQ(half.size(), 1u);
  EXPECT_FLOAT_EQ(half.at(1), 0.5f);
  EXPECT_FLOAT_EQ(qh::modulator_envelope_phases(layer.modulation, layer.runtime.evaluator, 9.0f).at(1), 1.0f);

  // The same envelopes as nodes of a graph, by stable id.
  const qg::NodeGraph graph = layer.runtime.preset->graph;
  const auto by_node = qh::graph_envelope_phases(graph, layer.runtime.evaluator, 2.0f);
  EXPECT_EQ(by_node, half);
}

}  // namespace clip_handler_node_values_test
