// Frame-mode presets: which nodes each input mode gets, in which order, how
// they are wired, which routings reach the layer, and that a preset compiles
// and draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/presets/frame.hpp"
#include "engine/tests/graph_presets_test_support.hpp"

namespace graph_presets_frame_test {

using namespace quorvexia::engine::graph::presets_test;
namespace clip = quorvexia::engine::clip;
namespace graph = quorvexia::engine::graph;

TEST(PresetFrame, PlainCircleIsFourNodesWired) {
  const graph::PresetGraph p = build(LayerSettings{});
  EXPECT_EQ(kind_names(p), (std::vector<std::string>{"Circle", "Color", "Colorize", "Output"}));
  EXPECT_EQ(from(p, 2, "frame"), p.graph.nodes()[0].stable_id);
  EXPECT_EQ(from(p, 2, "color"), p.graph.nodes()[1].stable_id);
  EXPECT_EQ(from(p, 3, "frame"), p.graph.nodes()[2].stable_id);
  EXPECT_EQ(p.graph.output_node_stable_id(), p.graph.nodes()[3].stable_id);
  EXPECT_EQ(p.source_node, 0u);
  EXPECT_EQ(p.color_node, 1u);
  EXPECT_EQ(p.colorize_node, 2u);
  EXPECT_FALSE(p.camera_node || p.dotter_node || p.duplicator_node || p.shape_phasor_node);
  // Generic ids count every node appended before them.
  EXPECT_EQ(p.graph.nodes()[0].stable_id, graph::kGenericIdBits | 0);
  EXPECT_EQ(p.graph.nodes()[3].stable_id, graph::kGenericIdBits | 3);
  EXPECT_EQ(default_of(p, 2, "preserve_brightness"), 1.0f);
  EXPECT_TRUE(p.graph.validate().has_value());
}

TEST(PresetFrame, CameraWhenASolidTheCameraMovesOrARoutingDrivesIt) {
  struct Case {
    clip::ShapeKind shape;
    clip::Camera camera;
    bool routed;
    bool expect_camera;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {clip::ShapeKind::Cube, {}, false, true},
      {clip::ShapeKind::Cylinder, {}, false, true},
      {clip::ShapeKind::Circle, {}, false, false},
      {clip::ShapeKind::Circle, {.pan = 90.0f}, false, true},
      {clip::ShapeKind::Circle, {.tilt = nan}, false, true},
      {clip::ShapeKind::Circle, {}, true, true},
  };
  for (const Case& c : cases) {
    LayerSettings s;
    s.shape = clip::ShapeSettings{.kind = c.shape};
    s.camera = c.camera;
    if (c.routed)
      routed(s, clip::ModulatorType::Oscillator,
             target(clip::OwnerKind::Camera, clip::ParameterType::CameraRoll));
    const graph::PresetGraph p = build(s);
    EXPECT_EQ(p.camera_node.has_value(), c.expect_camera) << clip::name(c.shape);
    if (p.camera_node) {
      EXPECT_TRUE(p.graph.nodes()[*p.camera_node].kind.is<graph::kinds::CameraProjection>());
    }
  }
}

TEST(PresetFrame, SourceNodeByInputMode) {
  struct Case {
    clip::InputMode mode;
    bool apply_color;
    std::vector<std::string> kinds;
  };
  const Case cases[] = {
      {clip::InputMode::File, false, {"File", "Output"}},
      {clip::InputMode::LaserReceiver, false, {"File", "Output"}},
      {clip::InputMode::Ndi, true, {"Ndi", "Color", "Colorize", "Output"}},
      {clip::InputMode::Text, true, {"Text", "Color", "Colorize", "Output"}},
      {clip::InputMode::Draw, false, {"Draw", "Output"}},
  };
  for (const Case& c : cases) {
    LayerSettings s;
    s.mode = c.mode;
    s.apply_color = c.apply_color;
    s.shape.reset();
    const graph::PresetGraph p = build(s);
    EXPECT_EQ(kind_names(p), c.kinds) << clip::name(c.mode);
    EXPECT_EQ(p.source_node, 0u);
  }
}

TEST(PresetFrame, DrawAndTextSourcesBindTheirParameters) {
  LayerSettings s;
  s.mode = clip::InputMode::Draw;
  const graph::PresetGraph draw = build(s);
  EXPECT_EQ(draw.graph.nodes()[0].stable_id, 0x4000000000000006ULL);
  EXPECT_EQ(draw.graph.nodes()[0].kind.get_if<graph::kinds::Draw>()->width, 280.0f);
  const auto& trail =
      draw.bindings.base_values.at(target(clip::OwnerKind::Draw, clip::ParameterType::DrawTrail));
  EXPECT_EQ(trail.input_key, "trail");
  EXPECT_EQ(trail.node_stable_id, 0x4000000000000006ULL);

  s.mode = clip::InputMode::Text;
  const graph::PresetGraph text = build(s);
  EXPECT_FALSE(text.graph.nodes()[0].kind.get_if<graph::kinds::Text>()->settings.has_value());
  EXPECT_EQ(
      text.bindings.base_values.at(target(clip::OwnerKind::Text, clip::ParameterType::TextLetterSpacing))
          .input_key,
      "spacing");
}

TEST(PresetFrame, LissajousBuildsTheZAxisOnlyWhenNeeded) {
  LayerSettings s;
  s.mode = clip::InputMode::Lissajous;
  s.apply_color = false;  // the lissajous preset colours anyway
  s.lissajous.x.level = 1.0f;
  s.lissajous.y.level = 1.0f;
  const graph::PresetGraph flat = build(s);
  EXPECT_EQ(kind_names(flat), (std::vector<std::string>{"Phasor", "Oscillator", "Phasor", "Oscillator",
                                                        "ParametricCurve", "Color", "Colorize", "Output"}));
  EXPECT_EQ(flat.graph.nodes()[0].stable_id, 0x4000000000000001ULL);
  EXPECT_EQ(flat.graph.nodes()[2].stable_id, 0x4000000000000002ULL);
  EXPECT_FALSE(connection(flat, 4, "z"));
  EXPECT_EQ(from(flat, 4, "x"), flat.graph.nodes()[1].stable_id);
  EXPECT_FALSE(flat.z_oscillator_node || flat.camera_node || flat.source_node);
  EXPECT_EQ(default_of(flat, 6, "preserve_brightness"), 0.0f);

  // A z routing brings the z axis, and with it the camera.
  routed(s, clip::ModulatorType::Oscillator,
         target(clip::OwnerKind::ZPhasor, clip::ParameterType::PhasorSpread));
  const graph::PresetGraph deep = build(s);
  ASSERT_TRUE(deep.z_oscillator_node && deep.camera_node);
  EXPECT_EQ(deep.graph.nodes()[*deep.z_phasor_node].stable_id, 0x4000000000000003ULL);
  EXPECT_EQ(from(deep, *deep.curve_node, "z"), deep.graph.nodes()[*deep.z_oscillator_node].stable_id);
}

TEST(PresetFrame, WavePhaseComesFromTheShapePhasor) {
  LayerSettings s;
  s.shape = clip::ShapeSettings{.kind = clip::ShapeKind::Wave, .phase_offset = 90.0f};
  const graph::PresetGraph p = build(s);
  ASSERT_TRUE(p.shape_phasor_node && p.source_node);
  EXPECT_EQ(p.graph.nodes()[*p.shape_phasor_node].stable_id, 0x4000000000000005ULL);
  EXPECT_EQ(from(p, *p.source_node, "phase"), 0x4000000000000005ULL);
  EXPECT_EQ(default_of(p, *p.shape_phasor_node, "offset"), 0.25f);
}

TEST(PresetFrame, ShapeInputsAndTheirBindings) {
  LayerSettings s;
  s.shape = clip::ShapeSettings{.kind = clip::ShapeKind::Spirograph, .size = 0.7f, .rose_n = 7, .rose_d = 3};
  const graph::PresetGraph spiro = build(s);
  const auto* kind = spiro.graph.nodes()[0].kind.get_if<graph::kinds::Spirograph>();
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->rose_n, 7);
  EXPECT_EQ(default_of(spiro, 0, "rose_d"), 3.0f);
  EXPECT_EQ(default_of(spiro, 0, "size"), 0.7f);
  EXPECT_TRUE(
      spiro.bindings.base_values.contains(target(clip::OwnerKind::Shape, clip::ParameterType::ShapeRoseN)));

  s.shape = clip::ShapeSettings{.kind = clip::ShapeKind::Line, .angle = 90.0f};
  EXPECT_EQ(default_of(build(s), 0, "angle"), 0.25f);
}

// Every shape kind and input mode gives a valid graph whose bindings all
// name an input its node has.
TEST(PresetFrame, EveryPresetIsValidAndBindsExistingInputs) {
  std::vector<LayerSettings> layers;
  for (std::uint8_t k = 0; k < clip::kShapeKindNames.size(); ++k) {
    LayerSettings s;
    s.shape = clip::ShapeSettings{.kind = static_cast<clip::ShapeKind>(k)};
    s.dotter.enabled = true;
    s.dotter.dot_color_inherit = false;
    s.duplicator.amount = 2;
    layers.push_back(s);
  }
  for (std::uint8_t m = 1; m < clip::kInputModeNames.size(); ++m) {
    LayerSettings s;
    s.mode = static_cast<clip::InputMode>(m);
    s.modulation.modulators = {clip::Modulator::new_oscillator(1), clip::Modulator::new_envelope(2),
                               clip::Modulator::new_noise(3), clip::Modulator::new_audio(4),
                               clip::Modulator::new_sequencer(5)};
    layers.push_back(s);
  }
  for (const LayerSettings& s : layers) {
    const graph::PresetGraph p = build(s);
    SCOPED_TRACE(kind_names(p)[p.source_node.value_or(0)]);
    EXPECT_TRUE(p.graph.validate().has_value());
    for (const auto& [t, base] : p.bindings.base_values) {
      const auto node = p.graph.index_for_stable_id(base.node_stable_id);
      ASSERT_TRUE(node.has_value()) << clip::to_string(t);
      EXPECT_TRUE(binding(p, *node, base.input_key) != nullptr)
          << clip::to_string(t) << " " << base.input_key;
    }
  }
}

TEST(PresetFrame, WhichRoutingsReachTheLayer) {
  const auto shift_x = target(clip::OwnerKind::Transform, clip::ParameterType::ShiftX);
  const auto env_duration = target(clip::ParameterOwner::modulator(clip::ModulatorType::Envelope, 1),
                                   clip::ParameterType::EnvelopeDuration);
  struct Case {
    clip::ModulationTarget target;
    std::optional<std::uint64_t> layer;
    bool reaches;
  };
  const Case cases[] = {
      {shift_x, kLayerId, true},          {shift_x, kLayerId + 1, false},  {shift_x, std::nullopt, false},
      {env_duration, std::nullopt, true}, {env_duration, kLayerId, false},
  };
  for (const Case& c : cases) {
    LayerSettings s;
    routed(s, clip::ModulatorType::Envelope, c.target, 1.0f, false, c.layer);
    const graph::PresetGraph p = build(s);
    EXPECT_EQ(p.bindings.modulated_inputs.contains(c.target), c.reaches) << clip::to_string(c.target);
  }

  // Of two routings on one target the later one counts.
  LayerSettings s;
  routed(s, clip::ModulatorType::Envelope, shift_x, 0.25f);
  s.modulation.routings.push_back(s.modulation.routings.back());
  s.modulation.routings.back().amount = 0.5f;
  const graph::PresetGraph p = build(s);
  EXPECT_EQ(default_of(p, p.bindings.modulated_inputs.at(shift_x), "multiply"), 1.0f);
}

TEST(PresetFrame, BlockOrderAfterTheSource) {
  LayerSettings s;
  s.shape = clip::ShapeSettings{.kind = clip::ShapeKind::Cube};
  s.dotter.enabled = true;
  s.duplicator.amount = 2;
  const graph::PresetGraph p = build(s);
  EXPECT_EQ(kind_names(p), (std::vector<std::string>{"Cube", "Color", "Colorize", "CameraProjection",
                                                     "Phasor", "Dotter", "Duplicator", "Output"}));
  EXPECT_EQ(from(p, 3, "frame"), p.graph.nodes()[2].stable_id);
  EXPECT_EQ(from(p, 5, "frame"), p.graph.nodes()[3].stable_id);
  EXPECT_EQ(from(p, 6, "frame"), p.graph.nodes()[5].stable_id);
  EXPECT_EQ(from(p, 7, "frame"), p.graph.nodes()[6].stable_id);
  EXPECT_EQ(p.dotter_phasor_node, 4u);
  EXPECT_EQ(p.graph.nodes()[4].stable_id, 0x4000000000000004ULL);
  EXPECT_TRUE(p.graph.validate().has_value());
}

TEST(PresetFrame, PresetsCompileAndDraw) {
  LayerSettings circle;
  LayerSettings lissajous;
  lissajous.mode = clip::InputMode::Lissajous;
  lissajous.lissajous.x.level = 1.0f;
  lissajous.lissajous.y = clip::Oscillator{.phase_offset = 90.0f, .level = 1.0f};
  routed(lissajous, clip::ModulatorType::Oscillator,
         target(clip::OwnerKind::XOscillator, clip::ParameterType::OscLevel), 0.5f, true);
  for (const LayerSettings& s : {circle, lissajous}) {
    graph::PresetGraph p = build(s);
    auto compiled = p.compiled_lenient();
    ASSERT_TRUE(compiled.has_value()) << compiled.error();
    graph::Evaluator ev;
    auto frame = ev.evaluate_with_sources(**compiled, graph::EvalSources{});
    ASSERT_TRUE(frame.has_value());
    std::size_t points = 0;
    for (const auto& segment : *frame) {
      if (const auto* stroke = std::get_if<quorvexia::engine::Stroke>(&segment.value))
        points += stroke->points.size();
    }
    EXPECT_GT(points, 2u);
  }
}

}  // namespace graph_presets_frame_test
