// Control targets: which are toggles, preset names, equality and hashing,
// and the JSON form in mapping files and reply values.

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/json/record.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/target.hpp"

namespace control_target_test {

namespace json = quorvexia::engine::json;
namespace clip = quorvexia::engine::clip;
using namespace quorvexia::runtime;
using clip::OwnerKind;
using clip::ParameterType;

ModulationTarget mt(OwnerKind owner, ParameterType p) {
  return ModulationTarget{clip::ParameterOwner::of(owner), p};
}

// One target of every variant, in declaration order.
std::vector<ControlTarget> every_variant() {
  using namespace target;
  return {
      SelectedClip{mt(OwnerKind::Color, ParameterType::ColorHue)},
      SelectedClipLayer{3, ModulationTarget{clip::ParameterOwner::modulator(clip::ModulatorType::Envelope, 2),
                                            ParameterType::EnvelopeHit}},
      ClipLayer{1, LayerParam::Visible},
      GlobalOutput{GlobalOutputParam::Speed},
      OutputGroup{7, OutputGroupParam::Clear},
      SelectedOutputGroup{OutputGroupParam::SelectClip},
      OutputGroupFx{0, FxParam{1, "enabled"}},
      SelectedOutputGroupFx{FxParam{2, "hue"}},
      OutputGroupFxByPreset{4, FxPresetParam{FxPresetShort::ScalePulse, "amount"}},
      SelectedOutputGroupFxByPreset{FxPresetParam{FxPresetShort::Strobe, "rate"}},
      OutputGroupFxRecall{1, FxRecall{2, "color", FxRecallValue::rgb(255, 0, 0)}},
      SelectedOutputGroupFxRecall{FxRecall{0, "rate", FxRecallValue::sync_rate(SyncRate::Bpm3x)}},
      ClipCell{1, 2},
      ClipCellOutputGroup{0, 3, 2},
      Bpm{BpmParam::Resync},
      Cue{CueParam::go_to(4)},
      Macro{5},
      Timecode{TimecodeParam::SkipForward},
      BankShift{BankShiftDirection::Left},
      BankShiftEncoder{BankShiftAxis::Vertical},
  };
}

TEST(ControlTarget, ToggleByVariant) {
  using namespace target;
  struct Case {
    ControlTarget target;
    bool toggle;
  };
  const Case cases[] = {
      {ClipLayer{0, LayerParam::Opacity}, false},
      {ClipLayer{0, LayerParam::Visible}, true},
      {ClipLayer{0, LayerParam::Select}, true},
      {OutputGroupFx{9, FxParam{4, "enabled"}}, true},
      {OutputGroupFx{0, FxParam{0, "Enabled"}}, false},
      {OutputGroupFx{0, FxParam{0, "enabled "}}, false},
      {SelectedOutputGroupFxByPreset{FxPresetParam{FxPresetShort::Flash, "enabled"}}, true},
      {SelectedClip{ModulationTarget{clip::ParameterOwner::modulator(clip::ModulatorType::Noise, 1),
                                     ParameterType::EnvelopeHit}},
       true},
      {SelectedClip{mt(OwnerKind::Color, ParameterType::ColorHue)}, false},
      {SelectedClipLayer{2, mt(OwnerKind::Shape, ParameterType::ShapeMirror)}, true},
      {Cue{CueParam::go_to(3)}, true},
      {ClipCell{0, 0}, true},
      {BankShift{BankShiftDirection::Left}, true},
      {Macro{0}, false},
      {BankShiftEncoder{BankShiftAxis::Vertical}, false},
      {Bpm{BpmParam::Value}, false},
      {Bpm{BpmParam::Tap}, true},
      {Timecode{TimecodeParam::Seek}, false},
      {Timecode{TimecodeParam::Mute}, true},
      {GlobalOutput{GlobalOutputParam::Blackout}, true},
      {GlobalOutput{GlobalOutputParam::Speed}, false},
      {OutputGroup{0, OutputGroupParam::Opacity}, false},
      {SelectedOutputGroup{OutputGroupParam::Send}, true},
      {OutputGroupFxRecall{0, FxRecall{0, "x", FxRecallValue::rgb(1, 2, 3)}}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.target.is_toggle(), c.toggle) << to_string(c.target);
}

TEST(ControlTarget, PresetShortNames) {
  struct Case {
    const char* text;
    std::optional<FxPresetShort> preset;
  };
  const Case cases[] = {
      {"ScalePulse", FxPresetShort::ScalePulse},
      {"SCALE_PULSE", FxPresetShort::ScalePulse},
      {"scale_pulse", FxPresetShort::ScalePulse},
      {"scale-pulse", std::nullopt},
      {"scale pulse", std::nullopt},
      {" strobe", std::nullopt},
      {"", std::nullopt},
      {"strobe!", std::nullopt},
      {"Colorize", FxPresetShort::Colorize},
      {"rotation", FxPresetShort::Rotation},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_fx_preset_short(c.text), c.preset) << c.text;
  EXPECT_EQ(preset_id(FxPresetShort::ScalePulse), "builtin-fx-scale-pulse");
  EXPECT_EQ(preset_id(FxPresetShort::Rotation), "builtin-fx-rotation");
}

TEST(ControlTarget, EqualityAndHashCoverEveryField) {
  using namespace target;
  const ControlTarget red = OutputGroupFxRecall{1, FxRecall{2, "color", FxRecallValue::rgb(255, 0, 0)}};
  const ControlTarget red_again = OutputGroupFxRecall{1, FxRecall{2, "color", FxRecallValue::rgb(255, 0, 0)}};
  const ControlTarget bluish = OutputGroupFxRecall{1, FxRecall{2, "color", FxRecallValue::rgb(255, 0, 1)}};
  EXPECT_EQ(red, red_again);
  EXPECT_EQ(hash_value(red), hash_value(red_again));
  EXPECT_NE(red, bluish);
  EXPECT_NE(ControlTarget(OutputGroupFx{0, FxParam{1, "hue"}}),
            ControlTarget(SelectedOutputGroupFx{FxParam{1, "hue"}}));
  EXPECT_NE(ControlTarget(ClipCell{1, 2}), ControlTarget(ClipCell{2, 1}));
  EXPECT_NE(hash_value(std::optional<ControlTarget>{}), hash_value(std::optional<ControlTarget>{red}));

  const auto all = every_variant();
  std::unordered_set<ControlTarget> set(all.begin(), all.end());
  EXPECT_EQ(set.size(), kControlTargetVariantCount);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].value.index(), i);
    ControlTarget copy = all[i];
    EXPECT_EQ(copy, all[i]);
  }
}

TEST(ControlTarget, DebugText) {
  using namespace target;
  EXPECT_EQ(to_string(OutputGroupFx{0, FxParam{1, "enabled"}}),
            "OutputGroupFx(0, FxParam { slot: 1, key: \"enabled\" })");
  EXPECT_EQ(to_string(Cue{CueParam::go_to(4)}), "Cue(GoTo(4))");
  EXPECT_EQ(to_string(ClipCellOutputGroup{0, 3, 2}), "ClipCellOutputGroup(0, 3, 2)");
}

TEST(ControlTargetJson, EveryVariantRoundTripsInTextAndValueForm) {
  for (const auto& t : every_variant()) {
    const std::string text = json::to_json_text(t);
    auto back = json::from_text<ControlTarget>(text);
    ASSERT_TRUE(back) << text << ": " << back.error().message;
    EXPECT_EQ(*back, t) << text;
    auto pretty = json::from_text<ControlTarget>(json::to_json_text(t, json::Style::Pretty));
    ASSERT_TRUE(pretty);
    EXPECT_EQ(*pretty, t);
    auto tree = json::from_tree<ControlTarget>(json::to_json_tree(t));
    ASSERT_TRUE(tree) << text;
    EXPECT_EQ(*tree, t) << text;
  }
}

TEST(ControlTargetJson, WrittenForms) {
  using namespace target;
  struct Case {
    ControlTarget target;
    const char* text;
  };
  const Case cases[] = {
      {SelectedOutputGroup{OutputGroupParam::Opacity}, R"({"SelectedOutputGroup":"Opacity"})"},
      {OutputGroup{7, OutputGroupParam::Clear}, R"({"OutputGroup":[7,"Clear"]})"},
      {OutputGroupFx{0, FxParam{1, "enabled"}}, R"({"OutputGroupFx":[0,{"slot":1,"key":"enabled"}]})"},
      {SelectedOutputGroupFxByPreset{FxPresetParam{FxPresetShort::Strobe, "rate"}},
       R"({"SelectedOutputGroupFxByPreset":{"preset":"Strobe","key":"rate"}})"},
      {OutputGroupFxRecall{1, FxRecall{2, "color", FxRecallValue::rgb(255, 0, 0)}},
       R"({"OutputGroupFxRecall":[1,{"slot":2,"key":"color","value":{"Color":[255,0,0]}}]})"},
      {Cue{CueParam::go_to(4)}, R"({"Cue":{"GoTo":4}})"},
      {Macro{0}, R"({"Macro":0})"},
      {ClipCellOutputGroup{0, 3, 2}, R"({"ClipCellOutputGroup":[0,3,2]})"},
      {SelectedClip{mt(OwnerKind::Transform, ParameterType::ScaleX)},
       R"({"SelectedClip":{"owner":"Transform","param":"ScaleX"}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::to_json_text(c.target), c.text);
  // Reply values keep their keys sorted: "key" before "slot".
  EXPECT_EQ(json::to_text(json::to_json_tree(ControlTarget(OutputGroupFx{0, FxParam{1, "enabled"}}))),
            R"({"OutputGroupFx":[0,{"key":"enabled","slot":1}]})");
}

TEST(ControlTargetJson, AcceptedForms) {
  using namespace target;
  struct Case {
    const char* text;
    ControlTarget target;
  };
  const Case cases[] = {
      {R"({"Bpm":"Tap"})", Bpm{BpmParam::Tap}},
      {R"({"Bpm":{"Tap":null}})", Bpm{BpmParam::Tap}},
      {R"({"Cue":{"GoTo":0}})", Cue{CueParam::go_to(0)}},
      {R"({"SelectedOutputGroupFx":{"key":"enabled","slot":0,"note":"x"}})",
       SelectedOutputGroupFx{FxParam{0, "enabled"}}},
      {R"({"SelectedOutputGroupFx":[0,"enabled"]})", SelectedOutputGroupFx{FxParam{0, "enabled"}}},
      {R"({"Macro":5})", Macro{5}},
      {R"({"SelectedClip":{"owner":"Output","param":"ScaleX"}})",
       SelectedClip{mt(OwnerKind::Transform, ParameterType::ScaleX)}},
      {R"({"SelectedOutputGroupFxRecall":{"slot":0,"key":"rate","value":{"SyncRate":"bpm2x"}}})",
       SelectedOutputGroupFxRecall{FxRecall{0, "rate", FxRecallValue::sync_rate(SyncRate::Bpm2x)}}},
  };
  for (const auto& c : cases) {
    auto got = json::from_text<ControlTarget>(c.text);
    ASSERT_TRUE(got) << c.text << ": " << got.error().message;
    EXPECT_EQ(*got, c.target) << c.text;
  }
  // "Output" is written back under its own name.
  EXPECT_EQ(json::to_json_text(cases[6].target),
            R"({"SelectedClip":{"owner":"Transform","param":"ScaleX"}})");
}

TEST(ControlTargetJson, Rejections) {
  struct Case {
    const char* text;
    const char* message;  // empty: any message
  };
  const Case cases[] = {
      {R"("Bpm")", "invalid type: unit variant, expected newtype variant"},
      {R"("ClipCell")", "invalid type: unit variant, expected tuple variant"},
      {R"({"Bpm":"tap"})", "unknown variant `tap`, expected one of `Value`, `Tap`, `Resync`"},
      {R"({"bpm":"Tap"})",
       "unknown variant `bpm`, expected one of `SelectedClip`, `SelectedClipLayer`, `ClipLayer`, "
       "`GlobalOutput`, "
       "`OutputGroup`, `SelectedOutputGroup`, `OutputGroupFx`, `SelectedOutputGroupFx`, "
       "`OutputGroupFxByPreset`, "
       "`SelectedOutputGroupFxByPreset`, `OutputGroupFxRecall`, `SelectedOutputGroupFxRecall`, `ClipCell`, "
       "`ClipCellOutputGroup`, `Bpm`, `Cue`, `Macro`, `Timecode`, `BankShift`, `BankShiftEncoder`"},
      {R"({"Cue":"GoTo"})", "invalid type: unit variant, expected newtype variant"},
      {R"({"ClipCell":[1]})",
       "invalid length 1, expected tuple variant ControlTarget::ClipCell with 2 elements"},
      {R"({"ClipCell":[1,2,3]})", ""},
      {R"({"SelectedOutputGroupFx":{"key":"enabled"}})", "missing field `slot`"},
      {R"({"SelectedOutputGroupFx":{"slot":0,"slot":1,"key":"k"}})", "duplicate field `slot`"},
      {R"({"SelectedOutputGroupFxRecall":[0,"k"]})",
       "invalid length 2, expected struct FxRecall with 3 elements"},
      {R"({"Macro":-1})", ""},
      {R"({"Macro":1.5})", ""},
      {R"({"SelectedOutputGroupFxRecall":{"slot":0,"key":"c","value":{"Color":[255,0,0,0]}}})", ""},
      {R"({"SelectedOutputGroupFxRecall":{"slot":0,"key":"c","value":{"Color":[256,0,0]}}})", ""},
      {R"({"Bpm":"Tap","Macro":1})", ""},
      {R"({"GlobalOutput":"Dim"})", "unknown variant `Dim`, expected `Blackout` or `Speed`"},
      {R"({"BankShiftEncoder":"Up"})", "unknown variant `Up`, expected `Horizontal` or `Vertical`"},
      {R"({"SelectedClip":{"owner":"output","param":"ScaleX"}})",
       "unknown variant `output`, expected one of `XOscillator`, `YOscillator`, `ZOscillator`, `XPhasor`, "
       "`YPhasor`, `ZPhasor`, `DotterPhasor`, `ShapePhasor`, `Modulator`, `Color`, `Output`, `Transform`, "
       "`Duplicator`, `Camera`, `Dotter`, `DotColor`, `File`, `Shape`, `Text`, `Mask`, `Draw`"},
      {R"({"SelectedClip":{"owner":"Transforms","param":"ScaleX"}})", ""},
      {"5", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto got = json::from_text<ControlTarget>(c.text);
    ASSERT_FALSE(got) << c.text;
    if (*c.message) {
      EXPECT_EQ(got.error().message, c.message) << c.text;
    }
  }
  auto located = json::from_text<ControlTarget>("{\n  \"ClipCell\": [1]\n}");
  ASSERT_FALSE(located);
  EXPECT_NE(located.error().with_position("{\n  \"ClipCell\": [1]\n}").find("line 2"), std::string::npos);
}

}  // namespace control_target_test
