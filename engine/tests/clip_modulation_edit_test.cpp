#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/edit/clip_edit.hpp"
#include "engine/json/value.hpp"
#include "engine/tests/clip_edit_fixtures.hpp"

namespace clip_modulation_edit_test {

using namespace clip_edit_fixtures;
using clip::ClipEditError;
using clip::EditOutcome;
using clip::InputMode;
using clip::ModulationEdit;
using clip::ModulationRouting;
using clip::ModulationTarget;
using clip::ModulatorConfig;
using clip::ModulatorPatch;
using clip::ModulatorType;
using clip::OwnerKind;
using clip::ParameterOwner;
using P = clip::ParameterType;
using E = ModulationEdit;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const ClipEditError kRejected = ClipEditError::TargetRejected{};

ModulationTarget target(OwnerKind k, P p) { return ModulationTarget{ParameterOwner::of(k), p}; }

// Layers 1 and 7, an oscillator modulator (id 0) and a noise modulator (id 1).
clip::Clip base() {
  clip::Clip c = clip_of({simple_layer(1, InputMode::Shape), simple_layer(7, InputMode::Shape)});
  add_modulators(c, {ModulatorType::Oscillator, ModulatorType::Noise});
  return c;
}

void expect_refused(clip::Clip& c, const ModulationEdit& edit, const ClipEditError& expected) {
  const clip::Clip before = c;
  const auto result = apply_modulation(c, edit);
  ASSERT_FALSE(result) << to_string(edit);
  EXPECT_EQ(result.error(), expected) << to_string(edit);
  EXPECT_EQ(c.modulation, before.modulation) << to_string(edit);
  EXPECT_EQ(c.macros, before.macros);
}

E::AddRouting route(std::uint64_t source, ModulationTarget t, std::optional<std::uint64_t> layer,
                    float amount) {
  return E::AddRouting{source, t, layer, amount, false, std::nullopt};
}

E::UpdateRouting update_of(std::uint64_t routing_id) {
  E::UpdateRouting u;
  u.routing_id = routing_id;
  return u;
}

clip::RemapCurve curve_of(std::initializer_list<float> phases) {
  clip::RemapCurve c;
  c.keyframes.clear();
  for (float p : phases) {
    clip::SequencerKeyframe k;
    k.phase = p;
    k.value = 0.5f;
    c.keyframes.push_back(k);
  }
  return c;
}

TEST(ModulationEdits, AmountsAndCurves) {
  clip::Clip c = base();
  const auto hue = target(OwnerKind::Color, P::ColorHue);
  for (float ok : {10.0f, -10.0f}) EXPECT_TRUE(apply_modulation(c, route(0, hue, std::nullopt, ok)));
  for (float bad : {10.001f, kInf, kNaN}) {
    expect_refused(c, route(0, hue, std::nullopt, bad), kRejected);
    expect_refused(c, E::PlaceRouting{{}, 0, hue, std::nullopt, bad}, kRejected);
  }
  auto curved = [&](clip::RemapCurve curve) {
    E::AddRouting r = route(0, hue, 1, 1.0f);
    r.curve = std::move(curve);
    return r;
  };
  EXPECT_TRUE(apply_modulation(c, curved(curve_of({0.0f, 0.5f, 0.5f, 1.0f}))));
  expect_refused(c, curved(curve_of({0.5f, 0.2f})), kRejected);
  expect_refused(c, curved(curve_of({})), kRejected);
  clip::RemapCurve high = curve_of({0.0f});
  high.keyframes[0].value = 1.5f;
  expect_refused(c, curved(high), kRejected);
  expect_refused(c, route(5, hue, std::nullopt, 1.0f), ClipEditError::ModulatorNotFound{});
  expect_refused(c, route(0, target(OwnerKind::Color, P::ColorOverride), std::nullopt, 1.0f), kRejected);
  expect_refused(c, route(0, hue, 99, 1.0f), ClipEditError::LayerNotFound{});
}

TEST(ModulationEdits, RoutingsTakeTheirSlot) {
  clip::Clip c = base();
  ASSERT_EQ(apply_modulation(c, route(0, target(OwnerKind::Color, P::ColorLightness), std::nullopt, 1.0f)),
            EditOutcome{1});
  ASSERT_EQ(apply_modulation(c, route(1, target(OwnerKind::Color, P::ColorLevel), std::nullopt, 0.5f)),
            EditOutcome{2});
  ASSERT_EQ(c.modulation.routings.size(), 1u);
  EXPECT_EQ(c.modulation.routings[0].id, 2u);
  ASSERT_TRUE(apply_modulation(c, route(0, target(OwnerKind::Transform, P::ScaleX), std::nullopt, 1.0f)));
  ASSERT_TRUE(apply_modulation(c, route(1, target(OwnerKind::Transform, P::ScaleX), 7, 1.0f)));
  EXPECT_EQ(c.modulation.routings.size(), 3u);

  // Removal ids must be distinct existing routings; none given still
  // replaces the routing on the new one's slot.
  expect_refused(c, E::PlaceRouting{{2, 2}, 0, target(OwnerKind::Camera, P::CameraPan), std::nullopt, 1.0f},
                 ClipEditError::RoutingNotFound{});
  expect_refused(c, E::PlaceRouting{{9}, 0, target(OwnerKind::Camera, P::CameraPan), std::nullopt, 1.0f},
                 ClipEditError::RoutingNotFound{});
  const auto placed =
      apply_modulation(c, E::PlaceRouting{{}, 1, target(OwnerKind::Transform, P::ScaleX), 7, 2.0f});
  ASSERT_EQ(placed, EditOutcome{5});
  EXPECT_EQ(c.modulation.routings.size(), 3u);
  ASSERT_TRUE(apply_modulation(
      c, E::PlaceRouting{{2, 3}, 0, target(OwnerKind::Camera, P::CameraPan), std::nullopt, 1.0f}));
  EXPECT_EQ(c.modulation.routings.size(), 2u);

  expect_refused(c, E::RemoveRouting{77}, ClipEditError::RoutingNotFound{});
  ASSERT_TRUE(apply_modulation(c, E::RemoveRouting{5}));
  EXPECT_EQ(c.modulation.routings.size(), 1u);
}

TEST(ModulationEdits, ConnectedModulatorsTakeTheTargetOver) {
  clip::Clip c = base();
  const auto hue = target(OwnerKind::Color, P::ColorHue);
  // Two routings on the same target and scope, as a file may hold them.
  c.modulation.routings = {ModulationRouting{1, 0, hue, std::nullopt, 1.0f, false, std::nullopt},
                           ModulationRouting{2, 1, hue, std::nullopt, 1.0f, false, std::nullopt}};
  c.modulation.next_routing_id = 3;
  const ModulatorConfig noise{clip::NoiseParams{}};
  expect_refused(c, E::AddConnectedModulator{noise, hue, 99, 1.0f}, ClipEditError::LayerNotFound{});
  EXPECT_EQ(c.modulation.modulators.size(), 2u);
  ASSERT_EQ(apply_modulation(c, E::AddConnectedModulator{noise, hue, std::nullopt, 0.5f}), EditOutcome{2});
  ASSERT_EQ(c.modulation.routings.size(), 1u);
  EXPECT_EQ(c.modulation.routings[0].source_id, 2u);

  // Already connected: nothing is added, and the settings are not looked at.
  clip::NoiseParams bad;
  bad.detail = kNaN;
  EXPECT_EQ(apply_modulation(c, E::EnsureConnectedModulator{ModulatorConfig{bad}, hue, std::nullopt, 1.0f}),
            EditOutcome{});
  EXPECT_EQ(c.modulation.modulators.size(), 3u);
  expect_refused(c, E::EnsureConnectedModulator{ModulatorConfig{bad}, hue, 7, 1.0f}, kRejected);
  EXPECT_EQ(apply_modulation(c, E::EnsureConnectedModulator{noise, hue, 7, 1.0f}), EditOutcome{3});

  // A target on the new modulator itself is checked against the list that holds it.
  const ModulationTarget own{ParameterOwner::modulator(ModulatorType::Noise, 3), P::NoiseSpeed};
  EXPECT_EQ(apply_modulation(c, E::AddConnectedModulator{noise, own, std::nullopt, 1.0f}), EditOutcome{4});
}

TEST(ModulationEdits, PatchesAndRemoval) {
  clip::Clip c = base();
  clip::NoisePatch noise;
  noise.detail = 0.25f;
  expect_refused(c, E::PatchModulator{0, ModulatorPatch{noise}}, ClipEditError::ModulatorModeMismatch{});
  expect_refused(c, E::PatchModulator{8, ModulatorPatch{noise}}, ClipEditError::ModulatorNotFound{});
  clip::OscillatorPatch too_many;
  too_many.cycles = 40.0f;
  too_many.level = 0.5f;
  expect_refused(c, E::PatchModulator{0, ModulatorPatch{too_many}}, kRejected);
  ASSERT_TRUE(apply_modulation(c, E::PatchModulator{1, ModulatorPatch{noise}}));
  EXPECT_EQ(c.modulation.modulators[1].noise_params.detail, 0.25f);

  for (const ModulationTarget& t :
       {target(OwnerKind::Color, P::ColorHue), target(OwnerKind::Transform, P::ShiftX),
        target(OwnerKind::Camera, P::CameraPan)})
    ASSERT_TRUE(apply_modulation(c, route(1, t, std::nullopt, 1.0f)));
  ASSERT_TRUE(
      apply_modulation(c, route(0, target(OwnerKind::Color, P::ColorSaturation), std::nullopt, 1.0f)));
  const auto noise_level = clip::MacroTarget::param(clip::MacroOwner::modulator(1), P::NoiseLevel);
  c.macros.links[0].params.push_back(clip::MacroParam{noise_level});
  c.macros.links[3].params.push_back(clip::MacroParam{noise_level});
  ASSERT_TRUE(apply_modulation(c, E::RemoveModulator{1}));
  EXPECT_EQ(c.modulation.routings.size(), 1u);
  EXPECT_TRUE(c.macros.links[0].params.empty());
  EXPECT_TRUE(c.macros.links[3].params.empty());
  expect_refused(c, E::RemoveModulator{1}, ClipEditError::ModulatorNotFound{});
}

TEST(ModulationEdits, UpdatingARouting) {
  clip::Clip c = base();
  ASSERT_TRUE(apply_modulation(c, route(0, target(OwnerKind::Transform, P::ScaleX), std::nullopt, 1.0f)));
  E::UpdateRouting bad_param = update_of(1);
  bad_param.target_param = P::ColorHue;
  expect_refused(c, bad_param, kRejected);
  E::UpdateRouting invert = update_of(1);
  invert.invert = true;
  invert.layer_id = std::optional<std::uint64_t>(7);
  ASSERT_TRUE(apply_modulation(c, invert));
  EXPECT_TRUE(c.modulation.routings[0].invert);
  EXPECT_EQ(c.modulation.routings[0].layer_id, 7u);
  E::UpdateRouting missing_layer = update_of(1);
  missing_layer.layer_id = std::optional<std::uint64_t>(8);
  expect_refused(c, missing_layer, ClipEditError::LayerNotFound{});
  E::UpdateRouting all_layers = update_of(1);
  all_layers.layer_id = std::optional<std::uint64_t>();
  all_layers.curve = std::optional(curve_of({0.0f, 1.0f}));
  ASSERT_TRUE(apply_modulation(c, all_layers));
  EXPECT_EQ(c.modulation.routings[0].layer_id, std::nullopt);
  EXPECT_TRUE(c.modulation.routings[0].curve);
  E::UpdateRouting no_curve = update_of(1);
  no_curve.curve = std::optional<clip::RemapCurve>();
  ASSERT_TRUE(apply_modulation(c, no_curve));
  EXPECT_FALSE(c.modulation.routings[0].curve);
  expect_refused(c, update_of(42), ClipEditError::RoutingNotFound{});
}

TEST(ModulationEdits, SettingsInRange) {
  clip::Oscillator fast;
  fast.speed = 1000.0f;
  clip::Oscillator nan_speed;
  nan_speed.speed = kNaN;
  clip::AudioParams inverted_band;
  inverted_band.freq_high = 10.0f;
  clip::AudioParams no_window;
  no_window.waveform_window_ms = 0.0f;
  clip::SequencerParams no_beats;
  no_beats.beats = 0;
  clip::SequencerParams random_out;
  random_out.keyframes[0].random = clip::RandomRange{0.9f, 1.5f};
  clip::EnvelopeParams short_env;
  short_env.duration = 0.005f;
  clip::EnvelopeParams empty_env;
  empty_env.keyframes.clear();
  struct Case {
    ModulatorConfig config;
    bool valid;
  };
  const Case cases[] = {{{fast}, true},       {{nan_speed}, false}, {{inverted_band}, false},
                        {{no_window}, false}, {{no_beats}, false},  {{random_out}, false},
                        {{short_env}, false}, {{empty_env}, true},  {{clip::NoiseParams{}}, true}};
  for (const Case& k : cases) EXPECT_EQ(modulator_config_is_valid(k.config), k.valid) << to_string(k.config);
  EXPECT_TRUE(clip::param_value_is_valid(P::OscCycles, 32.0f));
  EXPECT_FALSE(clip::param_value_is_valid(P::OscCycles, kNaN));
}

TEST(ModulatorPatches, Between) {
  clip::Modulator osc = clip::Modulator::new_oscillator(1);
  EXPECT_FALSE(ModulatorPatch::between(osc, clip::Modulator::new_audio(2)));
  EXPECT_EQ(ModulatorPatch::between(osc, osc), ModulatorPatch{clip::OscillatorPatch{}});

  clip::Modulator a = clip::Modulator::new_noise(1), b = a;
  b.noise_params.level = -0.0f;
  a.noise_params.level = 0.0f;
  const auto level = ModulatorPatch::between(a, b);
  ASSERT_TRUE(level);
  EXPECT_TRUE(std::get<clip::NoisePatch>(level->patch).level);

  clip::Modulator e1 = clip::Modulator::new_envelope(1), e2 = e1;
  e1.envelope_params.keyframes[1].value = kNaN;
  e2.envelope_params.keyframes[1].value = kNaN;
  e1.envelope_params.duration = e2.envelope_params.duration = kNaN;
  const auto env = std::get<clip::EnvelopePatch>(ModulatorPatch::between(e1, e2)->patch);
  EXPECT_TRUE(env.keyframes);
  EXPECT_FALSE(env.duration);

  clip::Modulator s1 = clip::Modulator::new_sequencer(1), s2 = s1;
  s2.sequencer_params.seed = 9;
  clip::SequencerPatch only_seed;
  only_seed.seed = 9;
  EXPECT_EQ(ModulatorPatch::between(s1, s2), ModulatorPatch{only_seed});
}

TEST(ModulatorPatches, ReadFromControlClients) {
  const auto read = [](ModulatorType kind, std::string_view text) {
    return clip::read_modulator_patch(
        kind, quorvexia::engine::json::to_tree(*quorvexia::engine::json::parse(text)));
  };
  EXPECT_EQ(read(ModulatorType::Noise, "{}"), ModulatorPatch{clip::NoisePatch{}});
  EXPECT_EQ(read(ModulatorType::Noise, R"({"speed": null})"), ModulatorPatch{clip::NoisePatch{}});
  const auto unknown = read(ModulatorType::Noise, R"({"speed": 1, "unknown": 2})");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(
      unknown.error().message,
      "unknown field `unknown`, expected one of `detail`, `speed`, `level`, `seed`, `sync_across_lasers`");
  const auto huge = read(ModulatorType::Noise, R"({"speed": 1e39})");
  ASSERT_FALSE(huge);
  EXPECT_NE(huge.error().message.find("finite"), std::string::npos) << huge.error().message;
  EXPECT_FALSE(read(ModulatorType::Sequencer, R"({"beats": 256})"));
  EXPECT_FALSE(read(ModulatorType::Oscillator, R"({"waveform": 3})"));
  const auto osc =
      read(ModulatorType::Oscillator, R"({"waveform": "Square", "phase_bpm_sync_rate": "bpm2x"})");
  ASSERT_TRUE(osc) << osc.error().message;
  EXPECT_EQ(std::get<clip::OscillatorPatch>(osc->patch).waveform, clip::WaveformType::Square);
}

TEST(ModulationEdits, SpectrumBarsFollowTheAudio) {
  clip::Clip c = base();
  const auto edit = clip::spectrum_bars_audio_edit(c.modulation, 7);
  ASSERT_TRUE(edit);
  const auto added = apply_modulation(c, *edit);
  ASSERT_EQ(added, EditOutcome{2});
  const clip::Modulator& audio = c.modulation.modulators.back();
  EXPECT_EQ(audio.mode, ModulatorType::Audio);
  clip::AudioParams spectrum;
  spectrum.mode = clip::AudioOutputMode::Spectrum;
  EXPECT_EQ(audio.audio_params, spectrum);
  ASSERT_EQ(c.modulation.routings.size(), 1u);
  const ModulationRouting& r = c.modulation.routings[0];
  EXPECT_EQ(r.target, target(OwnerKind::Shape, P::ShapeBarLevel));
  EXPECT_EQ(r.layer_id, 7u);
  EXPECT_EQ(r.amount, 1.0f);
  EXPECT_EQ(r.source_id, audio.id);
  EXPECT_FALSE(clip::spectrum_bars_audio_edit(c.modulation, 7));
  EXPECT_TRUE(clip::spectrum_bars_audio_edit(c.modulation, 1));  // another layer's bars
  // Applied twice (queued before the first landed), it adds nothing more.
  EXPECT_EQ(apply_modulation(c, *edit), EditOutcome{});
  EXPECT_EQ(c.modulation.modulators.size(), 3u);
}

}  // namespace clip_modulation_edit_test
