// The built-in OSC address space read into control targets, and the OSC
// scopes of addresses and targets.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/osc/address.hpp"
#include "runtime/osc/scope.hpp"

namespace {

using namespace quorvexia::runtime;
using quorvexia::engine::clip::ModulationTarget;
using quorvexia::engine::clip::ModulatorType;
using quorvexia::engine::clip::OwnerKind;
using quorvexia::engine::clip::ParameterOwner;
using quorvexia::engine::clip::ParameterType;

ControlTarget clip_param(OwnerKind owner, ParameterType p) {
  return target::SelectedClip{ModulationTarget{ParameterOwner::of(owner), p}};
}
ControlTarget modulator_param(ModulatorType type, std::uint64_t k, ParameterType p) {
  return target::SelectedClip{ModulationTarget{ParameterOwner::modulator(type, k), p}};
}

TEST(OscAddressGrammar, AddressesReadIntoTargets) {
  const struct {
    const char* address;
    std::optional<ControlTarget> target;
  } cases[] = {
      {"/BPM/Tap", target::Bpm{BpmParam::Tap}},
      {"/bpm/tap/extra", target::Bpm{BpmParam::Tap}},
      {"//bpm///value/", target::Bpm{BpmParam::Value}},
      {"/bpm", std::nullopt},
      {"", std::nullopt},
      {"///", std::nullopt},
      {"/cue/3/goto", target::Cue{CueParam::go_to(3)}},
      {"/cue/+3/goto", target::Cue{CueParam::go_to(3)}},
      {"/cue/-3/goto", std::nullopt},
      {"/cue/+/goto", std::nullopt},
      {"/cue/3.0/goto", std::nullopt},
      {"/cue/goto/3", std::nullopt},
      {"/cue/18446744073709551615/goto", target::Cue{CueParam::go_to(18446744073709551615ull)}},
      {"/cue/18446744073709551616/goto", std::nullopt},
      {"/cue/prev", target::Cue{CueParam{CueAction::Previous, 0}}},
      {"/clip/macro/1", target::Macro{0}},
      {"/clip/macro/6", target::Macro{5}},
      {"/clip/macro/0", std::nullopt},
      {"/clip/macro/7", std::nullopt},
      {"/clip/select/0/2", target::ClipCell{0, 2}},
      {"/clip/select/0/2/x", std::nullopt},
      {"/clip/select/0/2/group", std::nullopt},
      {"/clip/select/0/2/group/1", target::ClipCellOutputGroup{0, 2, 1}},
      {"/clip/select/0/2/grp/1", std::nullopt},
      {"/clip/layer/2/opacity/extra", target::ClipLayer{2, LayerParam::Opacity}},
      {"/clip/layer/x/opacity", std::nullopt},
      {"/clip/lfo/1/pw", modulator_param(ModulatorType::Oscillator, 1, ParameterType::OscPulseWidth)},
      // Parsed, although modulator numbers start at 1 and so it drives nothing.
      {"/clip/lfo/0/level", modulator_param(ModulatorType::Oscillator, 0, ParameterType::OscLevel)},
      {"/clip/env/2/hit", modulator_param(ModulatorType::Envelope, 2, ParameterType::EnvelopeHit)},
      {"/clip/noise/1/speedhz", modulator_param(ModulatorType::Noise, 1, ParameterType::NoiseSpeed)},
      {"/clip/noise/1/hit", std::nullopt},
      {"/clip/lfo/x/level", std::nullopt},
      {"/clip/xphasor/speed", clip_param(OwnerKind::XPhasor, ParameterType::PhasorSpeedHz)},
      {"/clip/xphasor/speedhz", clip_param(OwnerKind::XPhasor, ParameterType::PhasorSpeedHz)},
      {"/clip/x/offset", std::nullopt},
      {"/clip/xphasor/offset", clip_param(OwnerKind::XPhasor, ParameterType::PhasorOffset)},
      {"/clip/color/enabled", clip_param(OwnerKind::Color, ParameterType::ColorOverride)},
      {"/clip/dotter/enabled", clip_param(OwnerKind::Dotter, ParameterType::DotterEnabled)},
      {"/clip/ilda/speed", clip_param(OwnerKind::File, ParameterType::IldaSpeed)},
      {"/clip/draw/tailfade", clip_param(OwnerKind::Draw, ParameterType::DrawTailFade)},
      {"/clip/shape/petals", clip_param(OwnerKind::Shape, ParameterType::ShapeRoseN)},
      {"/clip/dotter/repeat", std::nullopt},
      {"/clip/dotcolor/hue", std::nullopt},
      {"/clip/transform", std::nullopt},
      {"/group/selected/fx/0/rate", target::SelectedOutputGroupFx{FxParam{0, "rate"}}},
      {"/group/2/fx/Strobe/rate", target::OutputGroupFxByPreset{2, FxPresetParam{FxPresetShort::Strobe, "rate"}}},
      {"/group/selected/fx/scale_pulse/a", target::SelectedOutputGroupFxByPreset{FxPresetParam{FxPresetShort::ScalePulse, "a"}}},
      {"/group/1/fx/0/Speed/Hz", target::OutputGroupFx{1, FxParam{0, "speed.hz"}}},
      {"/group/2/fx/0", std::nullopt},
      {"/group/2/fx/nopreset/rate", std::nullopt},
      {"/group/x/send", std::nullopt},
      {"/group/3/select_clip", target::OutputGroup{3, OutputGroupParam::SelectClip}},
      {"/group/selected/clear", target::SelectedOutputGroup{OutputGroupParam::Clear}},
      {"/group/3/fader", std::nullopt},
      {"/output/blackout/1", target::GlobalOutput{GlobalOutputParam::Blackout}},
      {"/timecode/skipforward", target::Timecode{TimecodeParam::SkipForward}},
      {"/timecode/back", target::Timecode{TimecodeParam::SkipBack}},
      {"/nothing/here", std::nullopt},
      // Full Unicode lower-casing: "Ä" and "Σ" fold, so the control key
      // arrives lower-cased.
      {"/group/1/fx/0/ÄRGER/ΣΑ", target::OutputGroupFx{1, FxParam{0, "ärger.σα"}}},
      {"/ＢＰＭ/tap", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_default_address(c.address), c.target) << c.address;
}

TEST(OscAddressGrammar, LowerCasingMapsFullUnicodeAndKeepsBadBytes) {
  EXPECT_EQ(lower_case("/Clip/X"), "/clip/x");
  EXPECT_EQ(lower_case("ÄÖÜ"), "äöü");
  // The full mapping: capital I with dot becomes i and a combining dot.
  EXPECT_EQ(lower_case("İ"), "i\xCC\x87");
  EXPECT_EQ(lower_case("\xFF/A"), std::string("\xFF/a"));
}

TEST(OscScopes, AddressesAndTargetsFallIntoTheirScopes) {
  const struct {
    const char* address;
    std::optional<std::string_view> category;
  } addresses[] = {{"/clip/select/0/0", "clip"}, {"/CLIP/x", "clip"},      {"/clip", std::nullopt},
                   {"clip/x", std::nullopt},     {"/output/blackout", "output"}, {"/group/1/send", "group"},
                   {"/Bpm/tap", "bpm"},          {"/cue/next", "cue"},    {"/timecode/stop", "timecode"},
                   {"/other/x", std::nullopt}};
  for (const auto& c : addresses) EXPECT_EQ(address_category(c.address), c.category) << c.address;

  EXPECT_TRUE(matches_scope(address_category("/clip/select/0/0"), OscScope::Clip));
  EXPECT_FALSE(matches_scope(address_category("/CLIP"), OscScope::Clip));
  EXPECT_FALSE(matches_scope(address_category("/output/blackout"), OscScope::Clip));
  for (auto scope : {OscScope::Clip, OscScope::Output, OscScope::Group, OscScope::Bpm, OscScope::Cue,
                     OscScope::Timecode}) {
    EXPECT_FALSE(matches_scope(std::nullopt, scope));
    EXPECT_FALSE(matches_scope(target_category(target::BankShift{}), scope));
  }
  EXPECT_TRUE(matches_scope(std::nullopt, OscScope::All));
  EXPECT_TRUE(matches_scope("clip", OscScope::All));

  // Every target variant, with the family it belongs to.
  const std::optional<std::string_view> by_variant[kControlTargetVariantCount] = {
      "clip",  "clip",  "clip",  "output", "group", "group", "group", "group", "group", "group",
      "group", "group", "clip",  "clip",   "bpm",   "cue",   "clip",  "timecode", std::nullopt, std::nullopt};
  for (std::size_t i = 0; i < kControlTargetVariantCount; ++i) {
    ControlTarget t;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((I == i ? (t.value.emplace<I>(), 0) : 0), ...);
    }(std::make_index_sequence<kControlTargetVariantCount>{});
    EXPECT_EQ(target_category(t), by_variant[i]) << variant_name(t);
  }

  EXPECT_EQ(osc_scope_from_word("Clip"), OscScope::Clip);
  EXPECT_EQ(osc_scope_from_word("timecode"), OscScope::Timecode);
  EXPECT_EQ(osc_scope_from_word(""), std::nullopt);
  EXPECT_EQ(osc_scope_from_word("foo"), std::nullopt);
}

}  // namespace
