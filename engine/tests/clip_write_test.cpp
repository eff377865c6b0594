#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/macros/macro_target.hpp"
#include "engine/clip/param_table.hpp"
#include "engine/clip/write.hpp"
#include "engine/tests/clip_edit_fixtures.hpp"

namespace clip_write_test {

using namespace clip_edit_fixtures;
using clip::ComponentOwner;
using clip::InputMode;
using clip::LayerScope;
using clip::ModulatorRef;
using clip::ModulatorType;
using clip::OwnerKind;
using clip::ParameterOwner;
using clip::WriteTarget;
using P = clip::ParameterType;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

WriteTarget comp(ComponentOwner o, P p) { return WriteTarget::component(o, p); }
LayerScope on(std::uint64_t id) { return LayerScope::specific(id); }

TEST(ParamWrite, OscillatorPhaseIsDegreesOrFractionOfATurn) {
  clip::Clip c = clip_of({simple_layer(1, InputMode::Lissajous)});
  c.layers.make_mut()[0].content.common_mut().source.get_if<clip::LissajousSettings>()->x.phase_offset =
      90.0f;
  EXPECT_EQ(read_param(c, on(1), comp(ComponentOwner::XOscillator, P::PhasorOffset)), 0.25f);
  ASSERT_TRUE(write_param(c, on(1), comp(ComponentOwner::XOscillator, P::PhasorOffset), 0.5f));
  EXPECT_EQ(read_param(c, on(1), comp(ComponentOwner::XOscillator, P::OscPhase)), 180.0f);
  // A source of another kind has no oscillators.
  clip::Clip shape = clip_of({simple_layer(2, InputMode::Shape)});
  EXPECT_FALSE(read_param(shape, on(2), comp(ComponentOwner::XOscillator, P::OscCycles)));
  EXPECT_FALSE(write_param(shape, on(2), comp(ComponentOwner::XOscillator, P::OscCycles), 2.0f));
}

TEST(ParamWrite, CountsRoundAndSaturate) {
  struct Case {
    ComponentOwner owner;
    P param;
    float written;
    float read_back;
  };
  const Case cases[] = {
      {ComponentOwner::Shape, P::ShapeSides, 6.5f, 7.0f},
      {ComponentOwner::Shape, P::ShapeSides, 300.0f, 255.0f},
      {ComponentOwner::Shape, P::ShapeSides, -2.0f, 0.0f},
      {ComponentOwner::Shape, P::ShapeBarCount, 2.4f, 2.0f},
      {ComponentOwner::Duplicator, P::DuplicatorAmount, 2.5f, 3.0f},
      {ComponentOwner::Duplicator, P::DuplicatorAmount, -1.0f, 0.0f},
      {ComponentOwner::Duplicator, P::DuplicatorAmount, 1e10f, 4294967295.0f},
      {ComponentOwner::Draw, P::DrawExplode, 0.8f, 0.5f},
      {ComponentOwner::Draw, P::DrawTrail, -3.0f, 0.0f},
      {ComponentOwner::Shape, P::ShapeMirror, 0.5f, 1.0f},
      {ComponentOwner::Shape, P::ShapeMirror, 0.49f, 0.0f},
  };
  for (const Case& k : cases) {
    const InputMode mode = k.owner == ComponentOwner::Draw ? InputMode::Draw : InputMode::Shape;
    clip::Clip c = clip_of({simple_layer(1, mode)});
    ASSERT_TRUE(write_param(c, on(1), comp(k.owner, k.param), k.written)) << name(k.param);
    EXPECT_EQ(read_param(c, on(1), comp(k.owner, k.param)), k.read_back) << name(k.param) << " " << k.written;
  }
}

TEST(ParamWrite, NonFiniteValuesAreRefusedForEveryTarget) {
  clip::Clip c = clip_of({simple_layer(1, InputMode::Draw), graph_layer(2)});
  add_modulators(c, {ModulatorType::Oscillator});
  const clip::Clip before = c;
  const WriteTarget targets[] = {comp(ComponentOwner::Draw, P::DrawProgress),
                                 comp(ComponentOwner::Color, P::ColorHue),
                                 comp(ComponentOwner::Transform, P::ScaleX),
                                 comp(ComponentOwner::Color, P::ColorOverride),
                                 WriteTarget::modulator(ModulatorRef::by_id(0), P::OscCycles),
                                 WriteTarget::node_input(0, "cycles")};
  for (const WriteTarget& t : targets)
    for (float v : {kNaN, kInf, -kInf}) {
      EXPECT_FALSE(write_param(c, on(1), t, v)) << to_string(t);
      EXPECT_FALSE(write_param(c, on(2), t, v)) << to_string(t);
      EXPECT_FALSE(write_param(c, LayerScope::all(), t, v)) << to_string(t);
    }
  EXPECT_TRUE(clip::Clip::content_eq(c, before));
}

TEST(ParamWrite, RectCornerFollowsTheSmallerHalfExtent) {
  clip::MaskShape rect{clip::MaskRect{0.0f, 0.0f, 0.4f, 0.3f, 0.0f, 0.25f}};
  clip::Clip c = clip_of({mask_layer(1, rect), simple_layer(2, InputMode::Shape)});
  ASSERT_TRUE(write_param(c, on(1), comp(ComponentOwner::Mask, P::MaskHalfHeight), 0.1f));
  EXPECT_EQ(read_param(c, on(1), comp(ComponentOwner::Mask, P::MaskCornerRadius)), 0.1f);
  ASSERT_TRUE(write_param(c, on(1), comp(ComponentOwner::Mask, P::MaskCornerRadius), -1.0f));
  EXPECT_EQ(read_param(c, on(1), comp(ComponentOwner::Mask, P::MaskCornerRadius)), 0.0f);
  EXPECT_EQ(read_param(c, on(1), comp(ComponentOwner::Mask, P::MaskFeather)), 0.0f);
  // Absent on this outline, and on a layer that is no mask.
  EXPECT_FALSE(read_param(c, on(1), comp(ComponentOwner::Mask, P::MaskRadius)));
  EXPECT_FALSE(write_param(c, on(1), comp(ComponentOwner::Mask, P::MaskRadius), 0.2f));
  EXPECT_FALSE(read_param(c, on(2), comp(ComponentOwner::Mask, P::MaskCenterX)));
  EXPECT_FALSE(write_param(c, on(2), comp(ComponentOwner::Mask, P::MaskCenterX), 0.2f));
}

TEST(ParamWrite, SharedFieldsAndAbsentTypes) {
  clip::Clip c = clip_of({simple_layer(1, InputMode::Shape)});
  c.layers.make_mut()[0].content.common_mut().color = clip::LayerColor::hsv(120.0f, 1.0f, 0.25f);
  EXPECT_EQ(read_param(c, on(1), comp(ComponentOwner::Color, P::ColorLevel)), 0.25f);
  ASSERT_TRUE(write_param(c, on(1), comp(ComponentOwner::Color, P::ColorLightness), 0.75f));
  EXPECT_EQ(read_param(c, on(1), comp(ComponentOwner::Color, P::ColorLevel)), 0.75f);
  ASSERT_TRUE(write_param(c, on(1), comp(ComponentOwner::Dotter, P::DotterOffsetSpeed), 3.0f));
  EXPECT_EQ(read_param(c, on(1), comp(ComponentOwner::Dotter, P::PhasorSpeedHz)), 3.0f);
  EXPECT_FALSE(read_param(c, on(1), comp(ComponentOwner::Dotter, P::DotterRepeat)));
  EXPECT_FALSE(write_param(c, on(1), comp(ComponentOwner::Dotter, P::DotterRepeat), 1.0f));
  EXPECT_FALSE(read_param(c, on(1), comp(ComponentOwner::File, P::IldaSpeed)));
  EXPECT_FALSE(write_param(c, on(1), comp(ComponentOwner::File, P::IldaSpeed), 2.0f));
  EXPECT_FALSE(read_param(c, on(9), comp(ComponentOwner::Color, P::ColorHue)));
  EXPECT_FALSE(write_param(c, on(9), comp(ComponentOwner::Color, P::ColorHue), 20.0f));
}

TEST(ParamWrite, AllLayersReadsTheFirstThatAnswersAndWritesEveryOne) {
  clip::Clip c = clip_of({simple_layer(1, InputMode::Shape), simple_layer(2, InputMode::Lissajous)});
  c.layers.make_mut()[1].content.common_mut().source.get_if<clip::LissajousSettings>()->x.level = 0.7f;
  const clip::Clip snapshot = c;
  EXPECT_EQ(read_param(c, LayerScope::all(), comp(ComponentOwner::XOscillator, P::OscLevel)), 0.7f);
  ASSERT_TRUE(write_param(c, LayerScope::all(), comp(ComponentOwner::XOscillator, P::OscLevel), 0.3f));
  EXPECT_EQ(common_of(c, 0), common_of(snapshot, 0));
  EXPECT_EQ(common_of(c, 1).source.get_if<clip::LissajousSettings>()->x.level, 0.3f);
  // The snapshot that shared the layer list still sees the old value.
  EXPECT_EQ(common_of(snapshot, 1).source.get_if<clip::LissajousSettings>()->x.level, 0.7f);
  clip::Clip empty = clip_of({});
  EXPECT_FALSE(write_param(empty, LayerScope::all(), comp(ComponentOwner::Color, P::ColorHue), 1.0f));
}

TEST(ParamWrite, NodeInputsNeedOneGraphLayer) {
  clip::Clip c = clip_of({graph_layer(5), simple_layer(6, InputMode::Shape)});
  const WriteTarget freq = WriteTarget::node_input(0, "cycles");
  ASSERT_TRUE(read_param(c, on(5), freq));
  ASSERT_TRUE(write_param(c, on(5), freq, 3.5f));
  EXPECT_EQ(read_param(c, on(5), freq), 3.5f);
  EXPECT_FALSE(read_param(c, LayerScope::all(), freq));
  EXPECT_FALSE(write_param(c, LayerScope::all(), freq, 1.0f));
  EXPECT_FALSE(write_param(c, on(6), freq, 1.0f));
  EXPECT_FALSE(write_param(c, on(5), WriteTarget::node_input(0, "nope"), 1.0f));
  EXPECT_FALSE(write_param(c, on(5), WriteTarget::node_input(77, "frequency"), 1.0f));
}

TEST(ParamWrite, ModulatorsByIdAndByPosition) {
  clip::Clip c = clip_of({simple_layer(1, InputMode::Shape)});
  add_modulators(c, {ModulatorType::Noise, ModulatorType::Oscillator, ModulatorType::Noise});
  const auto second_noise =
      WriteTarget::modulator(ModulatorRef::by_position(ModulatorType::Noise, 2), P::NoiseDetail);
  ASSERT_TRUE(write_param(c, LayerScope::all(), second_noise, 0.9f));
  EXPECT_EQ(c.modulation.modulators[2].noise_params.detail, 0.9f);
  EXPECT_EQ(c.modulation.modulators[0].noise_params.detail, 0.5f);
  EXPECT_FALSE(
      read_param(c, LayerScope::all(),
                 WriteTarget::modulator(ModulatorRef::by_position(ModulatorType::Noise, 0), P::NoiseDetail)));
  // A write lands in the block its type belongs to, whatever the kind.
  ASSERT_TRUE(write_param(c, on(1), WriteTarget::modulator(ModulatorRef::by_id(1), P::NoiseDetail), 0.1f));
  EXPECT_EQ(c.modulation.modulators[1].noise_params.detail, 0.1f);
  EXPECT_FALSE(write_param(c, on(1), WriteTarget::modulator(ModulatorRef::by_id(1), P::EnvelopeHit), 1.0f));
  EXPECT_FALSE(write_param(c, on(1), WriteTarget::modulator(ModulatorRef::by_id(9), P::NoiseDetail), 1.0f));
}

TEST(ParamWrite, MacroTargetsBecomeWriteTargets) {
  using clip::MacroOwner;
  using clip::MacroTarget;
  EXPECT_EQ(WriteTarget::from_macro_target(MacroTarget::param(MacroOwner::modulator(4), P::NoiseLevel)),
            WriteTarget::modulator(ModulatorRef::by_id(4), P::NoiseLevel));
  EXPECT_EQ(WriteTarget::from_macro_target(
                MacroTarget::param(MacroOwner::of(clip::MacroOwnerKind::Mask), P::MaskFeather)),
            comp(ComponentOwner::Mask, P::MaskFeather));
  EXPECT_EQ(WriteTarget::from_macro_target(MacroTarget::node_input(3, "gain")),
            WriteTarget::node_input(3, "gain"));
  EXPECT_EQ(
      to_string(WriteTarget::modulator(ModulatorRef::by_position(ModulatorType::Noise, 2), P::NoiseDetail)),
      "Modulator { modulator: ByPosition(Noise, 2), param: NoiseDetail }");
}

TEST(ParamWrite, ColoursAsRgb) {
  clip::Clip c = clip_of({simple_layer(1, InputMode::Shape), simple_layer(2, InputMode::Shape)});
  c.layers.make_mut()[1].content.common_mut().color = clip::LayerColor::hsv(120.0f, 1.0f, 1.0f);
  EXPECT_EQ(read_color_rgb(c, LayerScope::all(), ComponentOwner::Color),
            (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(read_color_rgb(c, on(2), ComponentOwner::Color), (std::array<std::uint8_t, 3>{0, 255, 0}));
  EXPECT_FALSE(read_color_rgb(c, on(2), ComponentOwner::Transform));
  ASSERT_TRUE(write_color_rgb(c, LayerScope::all(), ComponentOwner::DotColor, 0, 0, 255));
  for (std::uint64_t id : {1, 2})
    EXPECT_EQ(read_color_rgb(c, on(id), ComponentOwner::DotColor), (std::array<std::uint8_t, 3>{0, 0, 255}));
  EXPECT_FALSE(write_color_rgb(c, on(9), ComponentOwner::Color, 1, 2, 3));
  EXPECT_FALSE(write_color_rgb(c, on(1), ComponentOwner::Camera, 1, 2, 3));
}

// ---- routing targets and graph base values ----

TEST(RoutingTargets, RoutabilityByOwner) {
  clip::ClipModulationState state;
  for (ModulatorType k :
       {ModulatorType::Noise, ModulatorType::Oscillator, ModulatorType::Noise, ModulatorType::Audio})
    (void)state.try_add_modulator(k);
  const auto owner = ParameterOwner::of;
  const auto mod = ParameterOwner::modulator;
  struct Case {
    ParameterOwner owner;
    P param;
    bool routable;
  };
  const Case cases[] = {
      {owner(OwnerKind::XPhasor), P::PhasorBpmSync, false},
      {owner(OwnerKind::Color), P::ColorOverride, false},
      {owner(OwnerKind::Dotter), P::DotterEnabled, false},
      {owner(OwnerKind::Dotter), P::DotterCornerMode, false},
      {owner(OwnerKind::Dotter), P::DotterDotColorInherit, false},
      {owner(OwnerKind::Shape), P::ShapeMirror, false},
      {owner(OwnerKind::Shape), P::ShapeCircular, false},
      {mod(ModulatorType::Noise, 1), P::NoiseSyncAcrossLasers, false},
      {owner(OwnerKind::XOscillator), P::OscPhase, true},
      {mod(ModulatorType::Oscillator, 1), P::OscPhase, false},
      {mod(ModulatorType::Oscillator, 1), P::PhasorOffset, true},
      {owner(OwnerKind::Dotter), P::DotterPhase, false},
      {owner(OwnerKind::Dotter), P::DotterRepeat, false},
      {owner(OwnerKind::Shape), P::ShapePhase, false},
      {owner(OwnerKind::Shape), P::ShapeSpeed, false},
      {owner(OwnerKind::Shape), P::ShapeInnerRadius, true},
      {owner(OwnerKind::File), P::IldaSpeed, false},
      {mod(ModulatorType::Audio, 1), P::NoiseLevel, false},
      {mod(ModulatorType::Noise, 0), P::NoiseLevel, false},
      {mod(ModulatorType::Noise, 2), P::NoiseLevel, true},
      {mod(ModulatorType::Noise, 3), P::NoiseLevel, false},
      {owner(OwnerKind::DotColor), P::ColorLevel, true},
      {owner(OwnerKind::Mask), P::MaskFeather, true},
      {owner(OwnerKind::Draw), P::DrawExplode, true},
      {owner(OwnerKind::Transform), P::ShiftY, true},
      {owner(OwnerKind::Transform), P::ColorHue, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(is_valid_routing_target(state, k.owner, k.param), k.routable)
        << to_string(k.owner) << " " << name(k.param);
}

TEST(RoutingTargets, GraphBaseValuesInGraphUnits) {
  clip::SimpleLayerCommon common;
  common.set_input_mode(InputMode::Draw);
  common.color = clip::LayerColor::hsl(360.0f, 1.0f, 0.5f);
  common.camera.pan = -180.0f;
  common.source.get_if<clip::DrawSettings>()->trail = 3.0f;
  const clip::ComponentView view = clip::component_view(common);
  clip::ClipModulationState state;
  for (int i = 0; i < 300; ++i) (void)state.try_add_modulator(ModulatorType::Oscillator);
  const auto at = [&](ParameterOwner o, P p) {
    return graph_base_value(view, state, clip::ModulationTarget{o, p});
  };
  EXPECT_EQ(at(ParameterOwner::of(OwnerKind::Color), P::ColorHue), 1.0f);
  EXPECT_EQ(at(ParameterOwner::of(OwnerKind::Camera), P::CameraPan), -1.0f);
  EXPECT_EQ(at(ParameterOwner::of(OwnerKind::Draw), P::DrawTrail), 1.0f);
  EXPECT_EQ(at(ParameterOwner::modulator(ModulatorType::Oscillator, 255), P::OscCycles), 1.0f);
  EXPECT_FALSE(at(ParameterOwner::modulator(ModulatorType::Oscillator, 256), P::OscCycles));
  EXPECT_FALSE(at(ParameterOwner::modulator(ModulatorType::Oscillator, 0), P::OscCycles));
  EXPECT_FALSE(at(ParameterOwner::of(OwnerKind::Mask), P::MaskFeather));
  EXPECT_FALSE(at(ParameterOwner::of(OwnerKind::File), P::IldaSpeed));
  EXPECT_FALSE(at(ParameterOwner::of(OwnerKind::XPhasor), P::PhasorOffset));  // no lissajous source
}

}  // namespace clip_write_test
