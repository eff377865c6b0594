// Preset pieces: modulated inputs (scale, offset, remap curve, envelope
// hits), modulator source nodes, baked polarities, block defaults in node
// units, the output transform read back, and lenient compilation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/graph/presets/blocks.hpp"
#include "engine/tests/graph_presets_test_support.hpp"

namespace graph_presets_blocks_test {

using namespace quorvexia::engine::graph::presets_test;
namespace clip = quorvexia::engine::clip;
namespace graph = quorvexia::engine::graph;

TEST(PresetModulation, ScaleAndOffsetByPolarityAndInversion) {
  const auto shift_x = target(clip::OwnerKind::Transform, clip::ParameterType::ShiftX);
  struct Case {
    clip::ModulatorType source;
    bool invert;
    float multiply;
    float offset;
  };
  // ShiftX spans -1..1 in node units: a full routing moves it by 2.
  const Case cases[] = {
      {clip::ModulatorType::Envelope, true, -2.0f, 2.0f},
      {clip::ModulatorType::Envelope, false, 2.0f, 0.0f},
      {clip::ModulatorType::Oscillator, true, -2.0f, 0.0f},
      {clip::ModulatorType::Noise, false, 2.0f, 0.0f},
      {clip::ModulatorType::Audio, true, -2.0f, 2.0f},
  };
  for (const Case& c : cases) {
    LayerSettings s;
    s.output.shift_x = 0.25f;
    routed(s, c.source, shift_x, 1.0f, c.invert);
    const graph::PresetGraph p = build(s);
    const std::size_t ma = p.bindings.modulated_inputs.at(shift_x);
    const std::size_t out = index_of_id(p, p.graph.output_node_stable_id());
    SCOPED_TRACE(clip::to_string(c.source));
    EXPECT_EQ(from(p, out, "shift_x"), p.graph.nodes()[ma].stable_id);
    EXPECT_EQ(default_of(p, ma, "multiply"), c.multiply);
    EXPECT_EQ(default_of(p, ma, "add"), 0.25f + c.offset);
    const graph::BaseValueInput& base = p.bindings.base_values.at(shift_x);
    EXPECT_EQ(base.input_key, "add");
    EXPECT_EQ(base.node_stable_id, p.graph.nodes()[ma].stable_id);
    EXPECT_EQ(base.offset, c.offset);
  }
}

TEST(PresetModulation, PhaseRoutingsAndTheirWinner) {
  LayerSettings s;
  s.mode = clip::InputMode::Lissajous;
  const auto osc_phase = target(clip::OwnerKind::XOscillator, clip::ParameterType::OscPhase);
  const auto phasor_offset = target(clip::OwnerKind::XPhasor, clip::ParameterType::PhasorOffset);
  routed(s, clip::ModulatorType::Oscillator, phasor_offset, 1.0f);
  routed(s, clip::ModulatorType::Oscillator, osc_phase, 0.5f);
  const graph::PresetGraph p = build(s);
  // 0..360 degrees is one turn: amount 0.5 gives half a turn.
  const std::size_t ma = p.bindings.modulated_inputs.at(osc_phase);
  EXPECT_EQ(default_of(p, ma, "multiply"), 0.5f);
  // Both land on the x oscillator's phase offset; the oscillator's wins.
  EXPECT_EQ(from(p, *p.x_oscillator_node, "phase_offset"), p.graph.nodes()[ma].stable_id);
  EXPECT_EQ(p.bindings.base_values.at(osc_phase).node_stable_id, p.graph.nodes()[ma].stable_id);
}

TEST(PresetModulation, CurveAddsARemapBeforeTheMultiplyAdd) {
  graph::GraphBuilder builder;
  graph::SimpleGraphBindings bindings;
  const std::size_t source = builder.add_node(graph::kinds::Envelope{}, 5);
  const std::size_t out = builder.add_generic(graph::kinds::Output{});
  clip::ModulationRouting routing;
  routing.source_id = 5;
  routing.amount = 1.0f;
  routing.curve = clip::RemapCurve{};
  const auto shift_x = target(clip::OwnerKind::Transform, clip::ParameterType::ShiftX);
  const std::vector<clip::Modulator> modulators{clip::Modulator::new_envelope(5)};
  graph::ModulationContext context;
  context.routings.emplace(shift_x, &routing);
  context.modulator_nodes.emplace(5, source);
  context.modulators = modulators;

  const std::uint64_t before = builder.next_id;
  graph::add_modulated_input(builder, bindings, context, shift_x, out, "shift_x", 0.0f);
  EXPECT_EQ(builder.next_id, before + 2);
  ASSERT_EQ(builder.nodes.size(), 4u);
  EXPECT_TRUE(builder.nodes[2].kind.is<graph::kinds::Remap>());
  EXPECT_FALSE(builder.nodes[2].kind.get_if<graph::kinds::Remap>()->bipolar);
  EXPECT_EQ(builder.nodes[2].inputs.at("value").connection->from_node, 5u);
  EXPECT_EQ(builder.nodes[3].inputs.at("value").connection->from_node, builder.nodes[2].stable_id);
  EXPECT_EQ(builder.nodes[3].inputs.at("value").connection->from_port, "out");
  EXPECT_EQ(bindings.remap_sources.at(shift_x), (graph::RemapSource{source, false}));
  EXPECT_EQ(bindings.modulated_inputs.at(shift_x), 3u);
}

TEST(PresetModulation, EnvelopeHitIsWiredStraightIn) {
  const auto hit = target(clip::ParameterOwner::modulator(clip::ModulatorType::Envelope, 1),
                          clip::ParameterType::EnvelopeHit);
  LayerSettings quiet;
  quiet.modulation.modulators.push_back(clip::Modulator::new_envelope(100));
  const graph::PresetGraph unrouted = build(quiet);
  EXPECT_FALSE(unrouted.bindings.base_values.contains(hit));
  EXPECT_FALSE(connection(unrouted, unrouted.bindings.modulator_nodes.at(100), "hit"));

  LayerSettings s;
  s.modulation.modulators.push_back(clip::Modulator::new_envelope(100));
  const std::uint64_t trigger = routed(s, clip::ModulatorType::Audio, hit, 1.0f, true, std::nullopt);
  const graph::PresetGraph p = build(s);
  const std::size_t envelope = p.bindings.modulator_nodes.at(100);
  EXPECT_EQ(from(p, envelope, "hit"), trigger);
  EXPECT_FALSE(p.bindings.base_values.contains(hit));
  EXPECT_FALSE(p.bindings.modulated_inputs.contains(hit));
}

TEST(PresetModulation, ColorLevelDrivesTheLightnessChannel) {
  LayerSettings s;
  routed(s, clip::ModulatorType::Envelope, target(clip::OwnerKind::Color, clip::ParameterType::ColorLevel));
  const graph::PresetGraph p = build(s);
  const auto lightness = target(clip::OwnerKind::Color, clip::ParameterType::ColorLightness);
  ASSERT_TRUE(p.bindings.modulated_inputs.contains(lightness));
  EXPECT_EQ(from(p, *p.color_node, "channel_2"),
            p.graph.nodes()[p.bindings.modulated_inputs.at(lightness)].stable_id);
}

TEST(PresetModulation, ModulatorSourceNodes) {
  graph::GraphBuilder empty;
  graph::IdIndexMap a, b;
  EXPECT_TRUE(graph::build_modulator_source_nodes(empty, {}, a, b).empty());
  EXPECT_TRUE(empty.nodes.empty() && a.empty() && b.empty());

  std::vector<clip::Modulator> modulators{clip::Modulator::new_oscillator(3), clip::Modulator::new_noise(9),
                                          clip::Modulator::new_envelope(4)};
  modulators[0].oscillator.phase_offset = 180.0f;
  modulators[0].oscillator.phase_speed_hz = 2.0f;
  modulators[1].noise_params.seed = 7;
  modulators[2].envelope_params.duration = 3.0f;
  graph::GraphBuilder builder;
  const graph::IdIndexMap phasors = graph::build_modulator_source_nodes(builder, modulators, a, b);
  ASSERT_EQ(builder.nodes.size(), 4u);
  EXPECT_EQ(builder.nodes[0].stable_id, 3u | 0x4000000100000000ULL);
  EXPECT_EQ(builder.nodes[0].inputs.at("speed_hz").default_value, 2.0f);
  EXPECT_EQ(builder.nodes[1].stable_id, 3u);
  EXPECT_EQ(builder.nodes[1].inputs.at("phase").connection->from_node, builder.nodes[0].stable_id);
  EXPECT_EQ(builder.nodes[1].inputs.at("phase_offset").default_value, 0.5f);
  EXPECT_EQ(builder.nodes[2].inputs.at("seed").default_value, 7.0f);
  EXPECT_EQ(builder.nodes[3].inputs.at("duration").default_value, 3.0f);
  EXPECT_EQ(builder.nodes[3].kind.get_if<graph::kinds::Envelope>()->width, 240.0f);
  EXPECT_EQ(phasors, (graph::IdIndexMap{{3, 0}}));
  EXPECT_EQ(a, (graph::IdIndexMap{{3, 1}, {9, 2}, {4, 3}}));
  EXPECT_EQ(a, b);
}

TEST(PresetModulation, BakedPolarities) {
  clip::ClipModulationState m;
  m.modulators = {clip::Modulator::new_sequencer(1), clip::Modulator::new_oscillator(2)};
  m.modulators[0].sequencer_params.bipolar = true;
  auto routing = [](std::uint64_t source, clip::ParameterType type, bool invert, bool curve) {
    clip::ModulationRouting r;
    r.source_id = source;
    r.target = target(clip::OwnerKind::Transform, type);
    r.invert = invert;
    if (curve) r.curve = clip::RemapCurve{};
    return r;
  };
  m.routings = {routing(1, clip::ParameterType::ShiftX, false, false)};
  EXPECT_TRUE(graph::baked_source_polarity(m).empty());
  m.routings = {routing(1, clip::ParameterType::ShiftX, true, false),
                routing(2, clip::ParameterType::ShiftY, false, true),
                routing(1, clip::ParameterType::EnvelopeHit, true, false),
                routing(77, clip::ParameterType::ScaleX, true, false),
                routing(1, clip::ParameterType::ScaleY, false, true)};
  EXPECT_EQ(graph::baked_source_polarity(m),
            (std::vector<graph::BakedPolarity>{{1, true}, {2, true}, {1, true}}));
}

TEST(PresetBlocks, SettingsEnterInNodeUnits) {
  LayerSettings s;
  s.color = clip::LayerColor::hsv(180.0f, 0.5f, 0.75f);
  s.duplicator = clip::Duplicator{.amount = 3, .rotation = 360.0f};
  s.camera = clip::Camera{.translate_x = 1.0f, .pan = 90.0f};
  s.output.rotation = 90.0f;
  const graph::PresetGraph p = build(s);
  EXPECT_EQ(default_of(p, *p.color_node, "channel_0"), 0.5f);
  EXPECT_EQ(default_of(p, *p.color_node, "channel_2"), 0.75f);
  EXPECT_EQ(p.graph.nodes()[*p.color_node].kind.get_if<graph::kinds::Color>()->space, graph::ColorSpace::Hsv);
  EXPECT_EQ(default_of(p, *p.duplicator_node, "amount"), 3.0f);
  EXPECT_EQ(default_of(p, *p.duplicator_node, "rotation"), 0.5f);
  EXPECT_EQ(default_of(p, *p.camera_node, "pan"), 0.5f);
  EXPECT_EQ(default_of(p, *p.camera_node, "translate_x"), 0.4f);
  const std::size_t out = index_of_id(p, p.graph.output_node_stable_id());
  EXPECT_EQ(default_of(p, out, "rotation"), 0.5f);
  EXPECT_EQ(graph::output_transform_of(p.graph.nodes()[out]).rotation, 90.0f);
  const auto& hue = p.bindings.base_values.at(target(clip::OwnerKind::Color, clip::ParameterType::ColorHue));
  EXPECT_EQ(hue.input_key, "channel_0");
  EXPECT_EQ(hue.node_stable_id, p.graph.nodes()[*p.color_node].stable_id);
}

TEST(PresetBlocks, DotColourOnlyWhenNotInheritedOrRouted) {
  LayerSettings s;
  s.dotter.enabled = true;
  const graph::PresetGraph inherit = build(s);
  EXPECT_FALSE(inherit.dot_color_node);
  EXPECT_FALSE(connection(inherit, *inherit.dotter_node, "color"));

  s.dotter.dot_color_inherit = false;
  const graph::PresetGraph own = build(s);
  ASSERT_TRUE(own.dot_color_node);
  EXPECT_EQ(from(own, *own.dotter_node, "color"), own.graph.nodes()[*own.dot_color_node].stable_id);

  s.dotter.dot_color_inherit = true;
  routed(s, clip::ModulatorType::Oscillator,
         target(clip::OwnerKind::DotColor, clip::ParameterType::ColorHue));
  EXPECT_TRUE(build(s).dot_color_node);

  s.dotter.enabled = false;
  const graph::PresetGraph off = build(s);
  EXPECT_FALSE(off.dotter_node || off.dotter_phasor_node || off.dot_color_node);
}

TEST(PresetBlocks, OutputTransformOfANode) {
  graph::NodeSpec out = graph::NodeSpec::defaults_for(graph::kinds::Output{}, 1, {0.0f, 0.0f});
  out.inputs.at("rotation").default_value = 0.25f;
  out.inputs.at("shift_y").default_value = -0.5f;
  out.inputs.at("shift_y").connection = graph::Connection{9, "out"};  // the wire is ignored
  const clip::OutputTransform t = graph::output_transform_of(out);
  EXPECT_EQ(t.rotation, 45.0f);
  EXPECT_EQ(t.shift_y, -0.5f);
  EXPECT_FALSE(t.scale_lock);

  graph::NodeSpec bare = out;
  bare.inputs.clear();
  EXPECT_EQ(graph::output_transform_of(bare), (clip::OutputTransform{.scale_lock = false}));
}

TEST(PresetCompile, LenientCompilation) {
  graph::PresetGraph p = build(LayerSettings{});
  auto first = p.compiled_lenient();
  ASSERT_TRUE(first.has_value());
  const graph::CompiledGraph* cached = *first;

  // A new default reaches the cached compiled graph without compiling again.
  const std::size_t out = index_of_id(p, p.graph.output_node_stable_id());
  p.graph.nodes_mut()[out].inputs.at("shift_x").default_value = 0.5f;
  auto second = p.compiled_lenient();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, cached);
  const auto slot = cached->input_slot_index(p.graph.output_node_stable_id(), "shift_x");
  ASSERT_TRUE(slot);
  EXPECT_EQ(cached->nodes[slot->first].inputs[slot->second].default_value, 0.5f);

  // A wiring cycle is tolerated.
  LayerSettings modulated;
  const auto shift_x = target(clip::OwnerKind::Transform, clip::ParameterType::ShiftX);
  routed(modulated, clip::ModulatorType::Envelope, shift_x);
  graph::PresetGraph cyclic = build(modulated);
  const std::uint64_t ma = cyclic.graph.nodes()[cyclic.bindings.modulated_inputs.at(shift_x)].stable_id;
  graph::GraphBuilder::connect_input(cyclic.graph.nodes_mut(), ma, "multiply", ma, "out");
  ASSERT_TRUE(cyclic.graph.validate().error().is<graph::GraphError::CycleDetected>());
  EXPECT_TRUE(cyclic.compiled_lenient().has_value());

  // A missing output node is not.
  graph::PresetGraph broken = build(LayerSettings{});
  broken.graph.set_output_node_stable_id(424242);
  auto error = broken.compiled_lenient();
  ASSERT_FALSE(error.has_value());
  EXPECT_TRUE(error.error().is<graph::GraphError::OutputNotFoundStable>());
  EXPECT_FALSE(broken.compiled);
}

}  // namespace graph_presets_blocks_test
