// Simple layers through the clip handler: which edits keep the layer's
// preset (defaults refreshed) and which build it again, edits reaching
// the frame, the text layer's source, and phasor restarts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "engine/clip_handler/preset_runtime.hpp"
#include "engine/tests/clip_handler_test_support.hpp"
#include "engine/tests/evaluator_test_access.hpp"
#include "engine/tests/temp_dir.hpp"

namespace clip_handler_preset_layer_test {

using namespace quorvexia::engine;
using namespace quorvexia::engine::clip_handler;
using namespace quorvexia::engine::clip_handler::fixtures;
using P = clip::ParameterType;

constexpr std::uint64_t kLayer = 1;
constexpr std::uint64_t kOscillator = 5;

const char* kFont =
    R"(<svg><defs><font horiz-adv-x="500"><font-face units-per-em="1000"/>)"
    R"(<glyph unicode="A" d="M0 0 L100 1000"/><glyph unicode="B" d="M0 0 L200 1000 L0 900"/></font></defs></svg>)";

clip::ModulationRouting routing(P param, float amount) {
  clip::ModulationRouting r;
  r.id = 10;
  r.source_id = kOscillator;
  r.target = clip::ModulationTarget{clip::ParameterOwner::of(clip::OwnerKind::Shape), param};
  r.layer_id = kLayer;
  r.amount = amount;
  return r;
}

// One shape layer and an oscillator that nothing is routed from yet.
clip::Clip shape_clip() {
  clip::Clip c = clip_of({shape_layer(kLayer)});
  c.modulation.modulators = {clip::Modulator::new_oscillator(kOscillator)};
  return c;
}

clip::SimpleLayerCommon& common(clip::Clip& c) { return c.layers.make_mut().front().content.common_mut(); }

PresetGraphRuntime& runtime(ClipHandler& h) { return *h.layer(kLayer)->graph.preset(); }

// The preset's node list: a rebuilt preset brings a new one, a kept preset
// has its defaults refreshed in place.
const graph::NodeList* preset_nodes(ClipHandler& h) { return &runtime(h).preset->graph.nodes().get(); }

const clip::MacroTarget kShapeSize =
    clip::MacroTarget::param(clip::MacroOwner::of(clip::MacroOwnerKind::Shape), P::ShapeSize);

TEST(ClipPresetLayer, EditsThroughTheHandlerKeepOrRebuildThePreset) {
  struct Case {
    std::string what;
    std::function<void(clip::Clip&, ClipHandler&)> edit;
    bool rebuilds;
  };
  const auto synced = [](std::function<void(clip::Clip&)> f) {
    return [f](clip::Clip& c, ClipHandler& h) {
      f(c);
      h.sync(c);
    };
  };
  const Case cases[] = {
      {"nothing", synced([](clip::Clip&) {}), false},
      {"layer colour",
       synced([](clip::Clip& c) { common(c).color = clip::LayerColor::hsl(120.0f, 1.0f, 0.5f); }), false},
      {"oscillator waveform", synced([](clip::Clip& c) {
         c.modulation.modulators[0].oscillator.waveform = clip::WaveformType::Saw;
       }),
       false},
      {"automated shape size",
       [](clip::Clip&, ClipHandler& h) {
         h.set_automation_overrides({{kShapeSize, 0.2f}}, {});
       },
       false},
      {"shape size",
       synced([](clip::Clip& c) { common(c).source.get_if<clip::ShapeSettings>()->size = 0.7f; }), true},
      {"routing added", synced([](clip::Clip& c) { c.modulation.routings = {routing(P::ShapeSize, 0.5f)}; }),
       true},
      {"modulator added",
       synced([](clip::Clip& c) { c.modulation.modulators.push_back(clip::Modulator::new_noise(6)); }), true},
      {"input mode", synced([](clip::Clip& c) { common(c).set_input_mode(clip::InputMode::Lissajous); }),
       true},
  };
  for (const Case& c : cases) {
    clip::Clip edited = shape_clip();
    ClipHandler h = ClipHandler::make(edited);
    h.process_tick(tick_at(0.0));
    const graph::NodeList* before = preset_nodes(h);
    c.edit(edited, h);
    h.process_tick(tick_at(0.1));
    EXPECT_EQ(preset_nodes(h) != before, c.rebuilds) << c.what;
    EXPECT_TRUE(h.layer(kLayer)->frame) << c.what;
    const graph::NodeList* after = preset_nodes(h);
    h.process_tick(tick_at(0.2));
    EXPECT_EQ(preset_nodes(h), after) << c.what << ": the next tick keeps the preset";
  }
}

TEST(ClipPresetLayer, AColourEditReachesTheFrameOfTheKeptPreset) {
  clip::Clip c = shape_clip();
  ClipHandler h = ClipHandler::make(c);
  h.process_tick(tick_at(0.0));
  const graph::NodeList* before = preset_nodes(h);
  common(c).color = clip::LayerColor::hsl(120.0f, 1.0f, 0.5f);
  h.sync(c);
  h.process_tick(tick_at(0.1));
  EXPECT_EQ(preset_nodes(h), before);
  const auto& first = std::get<Stroke>(h.layer(kLayer)->frame->front().value).points.front();
  EXPECT_EQ((std::array{first.r, first.g, first.b}), (std::array<std::uint8_t, 3>{0, 255, 0}));
}

// Widest x span of a frame's stroke points.
float width(const FrameGraph& f) {
  float lo = 1e9f;
  float hi = -1e9f;
  for (const FrameSegment& s : f)
    for (const PathPoint& p : std::get<Stroke>(s.value).points) {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
    }
  return hi - lo;
}

// A polygon's preset takes the size; a circle (the default shape) has no
// size and takes its x and y scales instead, so automating its size leaves
// it as it is. An automated value scales the frame without a rebuild.
TEST(ClipPresetLayer, AnAutomatedSizeOrScaleScalesTheShapesFrame) {
  struct Case {
    clip::ShapeKind kind;
    P param;
    float factor;  // of the frame's width
  };
  const Case cases[] = {
      {clip::ShapeKind::Polygon, P::ShapeSize, 0.5f},
      {clip::ShapeKind::Circle, P::ShapeScaleX, 0.5f},
      {clip::ShapeKind::Circle, P::ShapeSize, 1.0f},
  };
  for (const Case& k : cases) {
    clip::Clip c = shape_clip();
    auto& shape = *common(c).source.get_if<clip::ShapeSettings>();
    shape.kind = k.kind;
    const float stored = k.param == P::ShapeSize ? shape.size : shape.scale_x;
    ClipHandler h = ClipHandler::make(c);
    h.process_tick(tick_at(0.0));
    const float full = width(*h.layer(kLayer)->frame);
    const graph::NodeList* before = preset_nodes(h);
    h.set_automation_overrides(
        {{clip::MacroTarget::param(clip::MacroOwner::of(clip::MacroOwnerKind::Shape), k.param),
          0.5f * stored}},
        {});
    h.process_tick(tick_at(0.1));
    ASSERT_GT(full, 0.0f);
    EXPECT_NEAR(width(*h.layer(kLayer)->frame), k.factor * full, 1e-3f * full) << clip::name(k.param);
    EXPECT_EQ(preset_nodes(h), before) << clip::name(k.param);
  }
}

TEST(ClipPresetLayer, ATextLayerDrawsItsTextWithTheLayersSettings) {
  quorvexia::engine::test::TempDir dir;
  const std::string font = dir.write("font.svg", kFont);
  const auto text_clip = [&](std::optional<std::string> path, std::string text, float scale_x) {
    clip::Clip c = clip_of({shape_layer(kLayer)});
    common(c).set_input_mode(clip::InputMode::Text);
    auto& t = *common(c).source.get_if<clip::TextSettings>();
    t.font_path = std::move(path);
    t.text = std::move(text);
    t.scale_x = scale_x;
    return c;
  };
  const auto source_after_tick = [](const clip::Clip& c) {
    ClipHandler h = ClipHandler::make(c);
    h.process_tick(tick_at(0.0));
    const LayerHandler& l = *h.layer(kLayer);
    EXPECT_TRUE(l.frame);
    return l.source_cache.frame;
  };

  const graph::Frame ab = source_after_tick(text_clip(font, "AB", 1.0f));
  ASSERT_TRUE(ab);
  ASSERT_FALSE(ab->empty());
  const graph::Frame a = source_after_tick(text_clip(font, "A", 1.0f));
  ASSERT_TRUE(a);
  EXPECT_LT(a->size(), ab->size());
  const graph::Frame narrow = source_after_tick(text_clip(font, "AB", 0.5f));
  ASSERT_TRUE(narrow);
  EXPECT_NEAR(width(*narrow), width(*ab) / 2.0f, 1e-3f);
  // Without a font nothing is drawn, and nothing fails.
  const graph::Frame none = source_after_tick(text_clip(std::nullopt, "AB", 1.0f));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

// An automated text parameter reaches the drawn text whether a routing
// modulates it or not; a routing at amount 0 gives the automated value.
TEST(ClipPresetLayer, AutomatedTextParametersReachTheText) {
  quorvexia::engine::test::TempDir dir;
  const std::string font = dir.write("font.svg", kFont);
  const clip::MacroTarget scale_x =
      clip::MacroTarget::param(clip::MacroOwner::of(clip::MacroOwnerKind::Text), P::TextScaleX);
  const auto text_width = [&](std::optional<float> automated, bool routed) {
    clip::Clip c = clip_of({shape_layer(kLayer)});
    c.modulation.modulators = {clip::Modulator::new_oscillator(kOscillator)};
    if (routed) {
      clip::ModulationRouting r = routing(P::TextScaleX, 0.0f);
      r.target.owner = clip::ParameterOwner::of(clip::OwnerKind::Text);
      c.modulation.routings = {r};
    }
    common(c).set_input_mode(clip::InputMode::Text);
    auto& t = *common(c).source.get_if<clip::TextSettings>();
    t.font_path = font;
    t.text = "AB";
    ClipHandler h = ClipHandler::make(c);
    if (automated) h.set_automation_overrides({{scale_x, *automated}}, {});
    h.process_tick(tick_at(0.0));
    const graph::Frame source = h.layer(kLayer)->source_cache.frame;
    EXPECT_TRUE(source && !source->empty());
    return source ? width(*source) : 0.0f;
  };
  const float full = text_width(std::nullopt, false);
  ASSERT_GT(full, 0.0f);
  EXPECT_NEAR(text_width(0.5f, false), full / 2.0f, 1e-3f) << "automated";
  EXPECT_NEAR(text_width(0.5f, true), full / 2.0f, 1e-3f) << "automated and routed";
  EXPECT_NEAR(text_width(std::nullopt, true), full, 1e-3f) << "routed only";
}

TEST(ClipPresetLayer, PhasorResetsReachTheOwnersPhasorOnly) {
  struct Case {
    std::string what;
    clip::ParameterOwner owner;
    std::function<std::optional<std::size_t>(const graph::PresetGraph&)> node;
  };
  const Case cases[] = {
      {"x phasor", clip::ParameterOwner::of(clip::OwnerKind::XPhasor),
       [](const graph::PresetGraph& p) { return p.x_phasor_node; }},
      {"y phasor", clip::ParameterOwner::of(clip::OwnerKind::YPhasor),
       [](const graph::PresetGraph& p) { return p.y_phasor_node; }},
      {"first oscillator modulator", clip::ParameterOwner::modulator(clip::ModulatorType::Oscillator, 1),
       [](const graph::PresetGraph& p) { return std::optional(p.oscillator_phasors.at(kOscillator)); }},
      {"a second oscillator the clip lacks",
       clip::ParameterOwner::modulator(clip::ModulatorType::Oscillator, 2),
       [](const graph::PresetGraph&) { return std::optional<std::size_t>(); }},
      {"an owner without a phasor", clip::ParameterOwner::of(clip::OwnerKind::Color),
       [](const graph::PresetGraph&) { return std::optional<std::size_t>(); }},
  };
  for (const Case& c : cases) {
    clip::Clip lissajous = shape_clip();
    common(lissajous).set_input_mode(clip::InputMode::Lissajous);
    ClipHandler h = ClipHandler::make(lissajous);
    h.process_tick(tick_at(0.0));
    LayerHandler& layer = *h.layer(kLayer);
    layer.reset_preset_phasor(c.owner);

    const graph::PresetGraph& preset = *runtime(h).preset;
    const std::optional<std::size_t> node = c.node(preset);
    const auto& states = graph::EvaluatorTestAccess::phasor_states(runtime(h).evaluator);
    std::size_t pending = 0;
    for (const auto& [id, state] : states) {
      if (!state.reset_pending) continue;
      ++pending;
      ASSERT_TRUE(node) << c.what;
      EXPECT_EQ(id, preset.graph.nodes()[*node].stable_id) << c.what;
    }
    EXPECT_EQ(pending, node ? 1u : 0u) << c.what;
    // The next tick restarts it.
    h.process_tick(tick_at(0.5));
    for (const auto& [id, state] : states) EXPECT_FALSE(state.reset_pending) << c.what;
  }
}

}  // namespace clip_handler_preset_layer_test
