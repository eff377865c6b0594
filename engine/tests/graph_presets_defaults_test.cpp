// The defaults refresh of preset graphs: settings, base values, macro values
// by parameter and by node input, modulator nodes, and a refresh that
// changes nothing allocating nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/preset_layer.hpp"
#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/graph/presets/defaults.hpp"
#include "engine/tests/graph_presets_test_support.hpp"
#include "testing/alloc_counter.hpp"

namespace graph_presets_defaults_test {

using namespace quorvexia::engine::graph::presets_test;
namespace clip = quorvexia::engine::clip;
namespace graph = quorvexia::engine::graph;
using quorvexia::engine::bench::PresetLayer;

// A layer and its preset as the runtime keeps them.
struct Kept {
  clip::SimpleLayerCommon common;
  clip::ClipModulationState modulation;
  graph::MacroValueMap macros;
  graph::PresetGraph preset;

  graph::SimpleLayerView view() const { return graph::SimpleLayerView::of(common, modulation, macros); }
  void build() { preset = view().build_preset(kLayerId); }
  void refresh() {
    graph::update_simple_graph_defaults(preset, view(), modulation, macros, common.color_fade_ends);
  }
  float input(std::size_t node, std::string_view key) const { return default_of(preset, node, key); }
};

clip::MacroTarget macro(clip::MacroOwnerKind owner, clip::ParameterType type) {
  return clip::MacroTarget::param(clip::MacroOwner::of(owner), type);
}

TEST(PresetDefaults, ShapeIntegerInputsOnlyWhenUnwired) {
  Kept k;
  k.common.source = clip::SourceConfig(clip::ShapeSettings{.kind = clip::ShapeKind::Polygon});
  k.build();
  const std::size_t source = *k.preset.source_node;
  // Without its binding only the shape step writes "sides".
  k.preset.bindings.base_values.erase(target(clip::OwnerKind::Shape, clip::ParameterType::ShapeSides));
  k.common.source.get_if<clip::ShapeSettings>()->polygon_sides = 8;
  k.refresh();
  EXPECT_EQ(k.input(source, "sides"), 8.0f);
  graph::GraphBuilder::connect_input(k.preset.graph.nodes_mut(), k.preset.graph.nodes()[source].stable_id,
                                     "sides", 12, "out");
  k.common.source.get_if<clip::ShapeSettings>()->polygon_sides = 6;
  k.refresh();
  EXPECT_EQ(k.input(source, "sides"), 8.0f);

  // A bound input takes its base value even when wired.
  k.build();
  graph::GraphBuilder::connect_input(k.preset.graph.nodes_mut(), k.preset.graph.nodes()[source].stable_id,
                                     "sides", 12, "out");
  k.common.source.get_if<clip::ShapeSettings>()->polygon_sides = 9;
  k.refresh();
  EXPECT_EQ(k.input(source, "sides"), 9.0f);

  Kept rose;
  rose.common.source = clip::SourceConfig(clip::ShapeSettings{.kind = clip::ShapeKind::Rose});
  rose.build();
  rose.preset.bindings.base_values.clear();
  rose.common.source.get_if<clip::ShapeSettings>()->rose_n = 3;
  rose.common.source.get_if<clip::ShapeSettings>()->rose_d = 2;
  rose.refresh();
  EXPECT_EQ(rose.input(0, "rose_n"), 3.0f);
  EXPECT_EQ(rose.input(0, "rose_d"), 2.0f);
}

TEST(PresetDefaults, ParametersFollowTheSettings) {
  Kept k;
  k.common.source = clip::SourceConfig(clip::ShapeSettings{.kind = clip::ShapeKind::Wave});
  k.common.dotter.enabled = true;
  k.common.duplicator.amount = 2;
  k.build();
  k.common.color = clip::LayerColor::hsv(90.0f, 1.0f, 1.0f);
  k.common.dotter.corner_mode = true;
  k.common.dotter.phase_bpm_sync = true;
  k.common.duplicator.mirror_mode = clip::MirrorMode::Vertical;
  k.common.color_fade_ends = 0.3f;
  auto* shape = k.common.source.get_if<clip::ShapeSettings>();
  shape->phase_bpm_sync = true;
  shape->phase_bpm_sync_rate = clip::SyncRate::Bpm4x;
  k.refresh();
  const auto& nodes = k.preset.graph.nodes();
  EXPECT_EQ(nodes[*k.preset.color_node].kind.get_if<graph::kinds::Color>()->space, graph::ColorSpace::Hsv);
  EXPECT_EQ(k.input(*k.preset.color_node, "channel_0"), 0.25f);
  EXPECT_TRUE(nodes[*k.preset.dotter_node].kind.get_if<graph::kinds::Dotter>()->corner_mode);
  EXPECT_TRUE(nodes[*k.preset.dotter_phasor_node].kind.get_if<graph::kinds::Phasor>()->bpm_sync);
  EXPECT_EQ(nodes[*k.preset.duplicator_node].kind.get_if<graph::kinds::Duplicator>()->mirror_mode,
            clip::MirrorMode::Vertical);
  EXPECT_EQ(k.input(*k.preset.colorize_node, "fade_ends"), 0.3f);
  const auto* wave_phasor = nodes[*k.preset.shape_phasor_node].kind.get_if<graph::kinds::Phasor>();
  EXPECT_TRUE(wave_phasor->bpm_sync);
  EXPECT_EQ(wave_phasor->bpm_sync_rate, clip::SyncRate::Bpm4x);

  // Refreshed from a layer without shape settings, the wave's phasor stops
  // following the tempo.
  Kept file;
  file.common.set_input_mode(clip::InputMode::File);
  graph::update_simple_graph_defaults(k.preset, file.view(), file.modulation, file.macros, 0.0f);
  const auto* stopped =
      k.preset.graph.nodes()[*k.preset.shape_phasor_node].kind.get_if<graph::kinds::Phasor>();
  EXPECT_FALSE(stopped->bpm_sync);
  EXPECT_EQ(stopped->bpm_sync_rate, clip::SyncRate::Bpm);
}

TEST(PresetDefaults, AxesOnlyFromLissajousSettings) {
  Kept k;
  k.common.set_input_mode(clip::InputMode::Lissajous);
  k.build();
  k.common.source.get_if<clip::LissajousSettings>()->y.waveform = clip::WaveformType::Triangle;
  k.common.source.get_if<clip::LissajousSettings>()->y.phase_bpm_sync = true;
  // A view without lissajous settings leaves the axes as they were built.
  graph::PresetGraph untouched = k.preset;
  Kept other;
  other.common.set_input_mode(clip::InputMode::Text);
  graph::update_simple_graph_defaults(untouched, other.view(), other.modulation, other.macros, 0.0f);
  EXPECT_EQ(
      untouched.graph.nodes()[*untouched.y_oscillator_node].kind.get_if<graph::kinds::Oscillator>()->waveform,
      clip::WaveformType::Sine);
  k.refresh();
  EXPECT_EQ(
      k.preset.graph.nodes()[*k.preset.y_oscillator_node].kind.get_if<graph::kinds::Oscillator>()->waveform,
      clip::WaveformType::Triangle);
  EXPECT_TRUE(k.preset.graph.nodes()[*k.preset.y_phasor_node].kind.get_if<graph::kinds::Phasor>()->bpm_sync);
}

TEST(PresetDefaults, BaseValuesAndMacroValues) {
  Kept k;
  k.common.set_input_mode(clip::InputMode::Lissajous);
  const auto osc_phase = target(clip::OwnerKind::XOscillator, clip::ParameterType::OscPhase);
  // An inverted envelope routing: the base value carries an offset of 1.
  k.modulation.modulators = {clip::Modulator::new_envelope(40)};
  clip::ModulationRouting r;
  r.source_id = 40;
  r.target = osc_phase;
  r.layer_id = kLayerId;
  r.amount = 1.0f;
  r.invert = true;
  k.modulation.routings = {r};
  k.build();
  const graph::BaseValueInput phase = k.preset.bindings.base_values.at(osc_phase);
  ASSERT_EQ(phase.offset, 1.0f);
  const std::size_t ma = *k.preset.graph.index_for_stable_id(phase.node_stable_id);

  // From the settings: 90 degrees is a quarter turn.
  k.common.source.get_if<clip::LissajousSettings>()->x.phase_offset = 90.0f;
  k.refresh();
  EXPECT_EQ(k.input(ma, "add"), 1.25f);

  // A macro of 180 degrees on the phase: half a turn plus the offset.
  k.macros.emplace(macro(clip::MacroOwnerKind::XOscillator, clip::ParameterType::OscPhase), 180.0f);
  k.refresh();
  EXPECT_EQ(k.input(ma, "add"), 1.5f);

  // The colour level's macro reaches the lightness; the saturation's own.
  k.macros.emplace(macro(clip::MacroOwnerKind::Color, clip::ParameterType::ColorLevel), 0.2f);
  k.macros.emplace(macro(clip::MacroOwnerKind::Color, clip::ParameterType::ColorSaturation), 0.4f);
  k.refresh();
  EXPECT_EQ(k.input(*k.preset.color_node, "channel_2"), 0.2f);
  EXPECT_EQ(k.input(*k.preset.color_node, "channel_1"), 0.4f);
  k.macros.emplace(macro(clip::MacroOwnerKind::Color, clip::ParameterType::ColorLightness), 0.7f);
  k.refresh();
  EXPECT_EQ(k.input(*k.preset.color_node, "channel_2"), 0.7f);

  // A node input macro is written as it is.
  const std::uint64_t curve_id = k.preset.graph.nodes()[*k.preset.curve_node].stable_id;
  k.macros.emplace(clip::MacroTarget::node_input(curve_id, "z"), 0.6f);
  k.macros.emplace(clip::MacroTarget::node_input(curve_id, "no_such_input"), 0.6f);
  k.refresh();
  EXPECT_EQ(k.input(*k.preset.curve_node, "z"), 0.6f);

  // Without macros the settings' values come back.
  k.macros.clear();
  k.refresh();
  EXPECT_EQ(k.input(ma, "add"), 1.25f);
  EXPECT_EQ(k.input(*k.preset.color_node, "channel_2"), 0.5f);
}

// Two parameters bound to one input (the x phasor's offset and the x
// oscillator's phase): a macro on either wins over both settings, and a
// steady refresh then writes nothing.
TEST(PresetDefaults, AMacroWinsOverASecondBindingOfItsInput) {
  Kept k;
  k.common.set_input_mode(clip::InputMode::Lissajous);
  k.common.source.get_if<clip::LissajousSettings>()->x.phase_offset = 90.0f;
  k.build();
  const std::size_t x = *k.preset.x_oscillator_node;
  k.macros.emplace(macro(clip::MacroOwnerKind::XOscillator, clip::ParameterType::PhasorOffset), 0.75f);
  k.refresh();
  EXPECT_EQ(k.input(x, "phase_offset"), 0.75f);
  const quorvexia::engine::graph::NodeGraph snapshot = k.preset.graph;
  k.refresh();
  EXPECT_TRUE(k.preset.graph.nodes().shares_with(snapshot.nodes()));
  EXPECT_EQ(k.input(x, "phase_offset"), 0.75f);
}

TEST(PresetDefaults, MacrosOnDotColoursAndMissingModulators) {
  Kept k;
  k.common.dotter.enabled = true;
  k.common.dotter.dot_color_inherit = false;
  k.modulation.modulators = {clip::Modulator::new_noise(3)};
  k.build();
  const auto detail = target(clip::ParameterOwner::modulator(clip::ModulatorType::Noise, 1),
                             clip::ParameterType::NoiseDetail);
  const std::size_t noise = k.preset.bindings.modulator_nodes.at(3);
  ASSERT_EQ(k.preset.bindings.base_values.at(detail).node_stable_id, 3u);
  k.macros.emplace(clip::MacroTarget::param(clip::MacroOwner::modulator(3), clip::ParameterType::NoiseDetail),
                   0.9f);
  k.refresh();
  EXPECT_EQ(k.input(noise, "detail"), 0.9f);

  // The modulator gone from the clip: its binding takes neither macro nor
  // base value.
  k.preset.graph.nodes_mut()[noise].inputs.at("detail").default_value = 0.1f;
  k.modulation.modulators.clear();
  k.refresh();
  EXPECT_EQ(k.input(noise, "detail"), 0.1f);

  // A dot colour binding never takes a macro.
  const std::size_t dot = *k.preset.dot_color_node;
  k.macros.emplace(macro(clip::MacroOwnerKind::Color, clip::ParameterType::ColorSaturation), 0.25f);
  k.refresh();
  EXPECT_EQ(k.input(dot, "channel_1"), 1.0f);
  EXPECT_EQ(k.input(*k.preset.color_node, "channel_1"), 0.25f);
}

TEST(PresetDefaults, ModulatorNodesFollowTheirModulators) {
  Kept k;
  k.modulation.modulators = {clip::Modulator::new_noise(3), clip::Modulator::new_envelope(4),
                             clip::Modulator::new_oscillator(5), clip::Modulator::new_audio(6)};
  k.build();
  auto& m = k.modulation.modulators;
  m[0].noise_params.seed = 7;
  m[0].noise_params.sync_across_lasers = true;
  m[1].envelope_params.keyframes.pop_back();
  m[2].oscillator.waveform = clip::WaveformType::Square;
  m[2].oscillator.phase_bpm_sync = true;
  m[2].oscillator.phase_bpm_sync_rate = clip::SyncRate::Bpm2x;
  m[3].audio_params.gain = 3.0f;
  // The audio modulator's node swapped for an envelope: left alone.
  const std::size_t audio = k.preset.bindings.modulator_nodes.at(6);
  k.preset.graph.nodes_mut()[audio].kind = graph::kinds::Envelope{};
  k.refresh();

  const auto& nodes = k.preset.graph.nodes();
  const std::size_t noise = k.preset.bindings.modulator_nodes.at(3);
  EXPECT_EQ(k.input(noise, "seed"), 7.0f);
  EXPECT_TRUE(nodes[noise].kind.get_if<graph::kinds::Noise>()->sync_across_lasers);
  EXPECT_EQ(nodes[k.preset.bindings.modulator_nodes.at(4)].kind.get_if<graph::kinds::Envelope>()->params,
            m[1].envelope_params);
  EXPECT_EQ(nodes[k.preset.bindings.modulator_nodes.at(5)].kind.get_if<graph::kinds::Oscillator>()->waveform,
            clip::WaveformType::Square);
  const auto* phasor = nodes[k.preset.oscillator_phasors.at(5)].kind.get_if<graph::kinds::Phasor>();
  EXPECT_TRUE(phasor->bpm_sync);
  EXPECT_EQ(phasor->bpm_sync_rate, clip::SyncRate::Bpm2x);
  EXPECT_EQ(nodes[audio].kind.get_if<graph::kinds::Envelope>()->params, clip::EnvelopeParams{});
}

TEST(PresetDefaults, ForLayerRefreshesAfterBuilding) {
  clip::SimpleLayerCommon common;
  clip::ClipModulationState modulation;
  graph::MacroValueMap macros{{macro(clip::MacroOwnerKind::Color, clip::ParameterType::ColorHue), 180.0f}};
  const graph::PresetGraph built =
      graph::SimpleLayerView::of(common, modulation, macros).build_preset(kLayerId);
  const graph::PresetGraph refreshed =
      graph::PresetGraph::for_layer(graph::SimpleLayerView::of(common, modulation, macros), kLayerId);
  EXPECT_EQ(built.graph.nodes()[*built.color_node].inputs.at("channel_0").default_value, 1.0f);
  EXPECT_EQ(refreshed.graph.nodes()[*refreshed.color_node].inputs.at("channel_0").default_value, 0.5f);
}

// Runs every tick for every kept preset: once the settings are in, a
// refresh and the compiled graph's update allocate nothing, and a node list
// shared with a snapshot stays shared.
TEST(PresetDefaults, SteadyRefreshAllocatesNothing) {
  const PresetLayer layer = quorvexia::engine::bench::modulated_star_layer();
  const graph::SimpleLayerView view = layer.view();
  graph::PresetGraph preset = graph::PresetGraph::for_layer(view, PresetLayer::kLayerId);
  ASSERT_TRUE(preset.compiled_lenient().has_value());
  const graph::NodeGraph snapshot = preset.graph;

  const std::size_t before = quorvexia::heap::allocation_count();
  for (int tick = 0; tick < 10; ++tick) {
    graph::update_simple_graph_defaults(preset, view, layer.modulation, layer.macros,
                                        layer.common.color_fade_ends);
    ASSERT_TRUE(preset.compiled_lenient().has_value());
  }
  EXPECT_EQ(quorvexia::heap::allocation_count(), before);
  EXPECT_TRUE(preset.graph.nodes().shares_with(snapshot.nodes()));
}

}  // namespace graph_presets_defaults_test
