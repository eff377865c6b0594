#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "engine/clip/macros/macro_target.hpp"
#include "engine/clip/modulation/parameter.hpp"
#include "engine/json/record.hpp"
#include "json_test_support.hpp"

namespace qj = quorvexia::engine::json;
using namespace quorvexia::engine::clip;

using quorvexia::engine::test::read_error;
using quorvexia::engine::test::read_ok;

namespace clip_parameter_names_test {

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

TEST(ClipParameterNames, EveryWrittenNameRoundTripsAtItsIndex) {
  ASSERT_EQ(kParameterTypeNames.size(), 89u);
  for (std::size_t i = 0; i < kParameterTypeNames.size(); ++i) {
    const auto t = read_ok<ParameterType>(quoted(kParameterTypeNames[i]));
    EXPECT_EQ(index_of(t), i);
    EXPECT_EQ(qj::to_json_text(t), quoted(kParameterTypeNames[i]));
  }
  for (std::size_t i = 0; i < kOwnerKindNames.size(); ++i) {
    if (i == static_cast<std::size_t>(OwnerKind::Modulator)) continue;
    const auto o = read_ok<ParameterOwner>(quoted(kOwnerKindNames[i]));
    EXPECT_EQ(static_cast<std::size_t>(o.kind), i);
    EXPECT_EQ(qj::to_json_text(o), quoted(kOwnerKindNames[i]));
  }
  for (std::size_t i = 0; i < kModulatorTypeNames.size(); ++i)
    EXPECT_EQ(qj::to_json_text(read_ok<ModulatorType>(quoted(kModulatorTypeNames[i]))),
              quoted(kModulatorTypeNames[i]));

  EXPECT_EQ(name(ParameterType::IldaSpeed), "IldaSpeed");
  EXPECT_EQ(index_of(ParameterType::IldaSpeed), 41u);
  EXPECT_EQ(index_of(ParameterType::SequencerBipolar), 74u);
  EXPECT_EQ(index_of(ParameterType::DrawExplode), 88u);
  EXPECT_EQ(static_cast<int>(OwnerKind::Duplicator), 11);
}

TEST(ClipParameterNames, OlderNamesReadAsTheCurrentOnes) {
  struct Case {
    const char* text;
    ParameterType type;
    const char* written;
  };
  const Case cases[] = {
      {"\"OscFrequency\"", ParameterType::OscCycles, "\"OscCycles\""},
      {"\"OscSpeed\"", ParameterType::PhasorSpeedHz, "\"PhasorSpeedHz\""},
      {"\"DotterOffset\"", ParameterType::DotterPhase, "\"DotterPhase\""},
      {"{\"ShapeFrequency\":null}", ParameterType::ShapeCycles, "\"ShapeCycles\""},
  };
  for (const Case& c : cases) {
    const auto t = read_ok<ParameterType>(c.text);
    EXPECT_EQ(t, c.type) << c.text;
    EXPECT_EQ(qj::to_json_text(t), c.written);
  }
  EXPECT_EQ(read_ok<ParameterOwner>("\"Output\""), ParameterOwner::of(OwnerKind::Transform));
  EXPECT_EQ(qj::to_json_text(read_ok<ParameterOwner>("\"Output\"")), "\"Transform\"");
  const auto lfo = read_ok<ParameterOwner>(R"({"Modulator":["Lfo",2]})");
  EXPECT_EQ(lfo, ParameterOwner::modulator(ModulatorType::Oscillator, 2));
  EXPECT_EQ(qj::to_json_text(lfo), R"({"Modulator":["Oscillator",2]})");
  EXPECT_EQ(to_string(lfo), "Modulator(Oscillator, 2)");
}

TEST(ClipParameterNames, UnknownNamesListEveryAcceptedName) {
  // The accepted list: written names in order, older names next to theirs.
  std::string expected_types;
  for (std::size_t i = 0; i < kParameterTypeAcceptedNames.size(); ++i)
    expected_types += (i ? ", `" : "`") + std::string(kParameterTypeAcceptedNames[i]) + "`";
  EXPECT_EQ(read_error<ParameterType>("\"oscCycles\""),
            "unknown variant `oscCycles`, expected one of " + expected_types);
  EXPECT_EQ(read_error<ParameterType>("\"OscCycles \""),
            "unknown variant `OscCycles `, expected one of " + expected_types);
  for (std::string_view accepted : kParameterTypeAcceptedNames)
    EXPECT_EQ(read_error<ParameterType>(quoted(accepted)), "ok") << accepted;
  EXPECT_NE(expected_types.find("`OscCycles`, `OscFrequency`, `OscLevel`"), std::string::npos);
  EXPECT_NE(expected_types.find("`PhasorOffset`, `OscSpeed`, `PhasorSpeedHz`"), std::string::npos);
  EXPECT_NE(expected_types.find("`DotterCount`, `DotterOffset`, `DotterPhase`"), std::string::npos);
  EXPECT_NE(expected_types.find("`ShapeCycles`, `ShapeFrequency`, `ShapeWaveShape`"), std::string::npos);

  EXPECT_EQ(
      read_error<ParameterOwner>("\"Nope\""),
      "unknown variant `Nope`, expected one of `XOscillator`, `YOscillator`, `ZOscillator`, `XPhasor`, "
      "`YPhasor`, `ZPhasor`, `DotterPhasor`, `ShapePhasor`, `Modulator`, `Color`, `Output`, `Transform`, "
      "`Duplicator`, `Camera`, `Dotter`, `DotColor`, `File`, `Shape`, `Text`, `Mask`, `Draw`");
  EXPECT_EQ(read_error<ModulatorType>("\"LFO\""),
            "unknown variant `LFO`, expected one of `Lfo`, `Oscillator`, `Audio`, `Envelope`, `Sequencer`, "
            "`Noise`");
}

TEST(ClipParameterNames, MalformedOwnersAndTypesFail) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case owners[] = {
      {R"({"Color":null})", "ok"},
      {R"({"Color":1})", "invalid type: integer `1`, expected unit"},
      {R"({"Color":null,"Mask":null})", "invalid value: map, expected map with a single key"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"("Modulator")", "invalid type: unit variant, expected tuple variant"},
      {R"({"Modulator":"Audio"})", "invalid type: string \"Audio\", expected tuple variant"},
      {R"({"Modulator":["Audio"]})",
       "invalid length 1, expected tuple variant ParameterOwner::Modulator with 2 elements"},
      {R"({"Modulator":["Audio",1,2]})", "invalid length 3, expected fewer elements in array"},
      {R"({"Modulator":[1,"Audio"]})", "invalid type: integer `1`, expected string or map"},
      {R"({"Modulator":["Audio",-1]})", "invalid value: integer `-1`, expected u64"},
      {R"({"Modulator":["Audio",1.5]})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"Modulator":["Noise",0]})", "ok"},
      {"5", "invalid type: integer `5`, expected string or map"},
      {"null", "invalid type: unit value, expected string or map"},
  };
  for (const Case& c : owners) EXPECT_EQ(read_error<ParameterOwner>(c.text), c.error) << c.text;
  EXPECT_EQ(read_ok<ParameterOwner>(R"({"Modulator":["Noise",0]})").modulator_position, 0u);

  // A number never reads as a type index.
  EXPECT_EQ(read_error<ParameterType>("5"), "invalid type: integer `5`, expected string or map");
  EXPECT_EQ(parameter_type_from_variant_index(88), ParameterType::DrawExplode);
  EXPECT_EQ(parameter_type_from_variant_index(89).error(),
            "invalid value: integer `89`, expected variant index 0 <= i < 89");
  EXPECT_FALSE(parameter_type_at(89).has_value());
}

TEST(ClipParameterNames, TargetsCompareAndHashByOwnerDataAndParam) {
  const ModulationTarget a{ParameterOwner::modulator(ModulatorType::Noise, 1), ParameterType::NoiseLevel};
  const ModulationTarget b{ParameterOwner::modulator(ModulatorType::Noise, 2), ParameterType::NoiseLevel};
  const ModulationTarget c{ParameterOwner::modulator(ModulatorType::Audio, 1), ParameterType::NoiseLevel};
  // Stray payload on an owner without data does not count.
  ModulationTarget color1{ParameterOwner::of(OwnerKind::Color), ParameterType::ColorHue};
  ModulationTarget color2 = color1;
  color2.owner.modulator_position = 9;
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(color1, color2);
  EXPECT_EQ(std::hash<ModulationTarget>{}(color1), std::hash<ModulationTarget>{}(color2));
  std::unordered_set<ModulationTarget> set{a, b, c, color1, color2};
  EXPECT_EQ(set.size(), 4u);
  EXPECT_EQ(to_string(color1), "ModulationTarget { owner: Color, param: ColorHue }");
}

TEST(ClipParameterNames, TargetRecordForms) {
  const auto t =
      read_ok<ModulationTarget>(R"({"param":"OscFrequency","owner":{"Modulator":["Lfo",3]},"x":1})");
  EXPECT_EQ(t, (ModulationTarget{ParameterOwner::modulator(ModulatorType::Oscillator, 3),
                                 ParameterType::OscCycles}));
  EXPECT_EQ(qj::to_json_text(t), R"({"owner":{"Modulator":["Oscillator",3]},"param":"OscCycles"})");
  EXPECT_EQ(read_ok<ModulationTarget>(R"(["Color","ColorHue"])"),
            (ModulationTarget{ParameterOwner::of(OwnerKind::Color), ParameterType::ColorHue}));
  EXPECT_EQ(read_error<ModulationTarget>(R"({"owner":"Color"})"), "missing field `param`");
  EXPECT_EQ(read_error<ModulationTarget>(R"(["Color"])"),
            "invalid length 1, expected struct ModulationTarget with 2 elements");
  EXPECT_EQ(read_error<ModulationTarget>(R"("Color")"),
            "invalid type: string \"Color\", expected struct ModulationTarget");
  auto dup = qj::from_text<ModulationTarget>(R"({"owner":"Color","owner":"Mask","param":"ColorHue"})");
  ASSERT_FALSE(dup.has_value());
  EXPECT_EQ(dup.error().message, "duplicate field `owner`");
}

// ---- macro targets --------------------------------------------------------------

TEST(ClipMacroTarget, ReadsBothFormsAndWritesThemBack) {
  struct Case {
    const char* text;
    MacroTarget expected;
    const char* written;
  };
  const Case cases[] = {
      {R"({"owner":"Output","param":"ScaleX"})",
       MacroTarget::param(MacroOwner::of(MacroOwnerKind::Transform), ParameterType::ScaleX),
       R"({"owner":"Transform","param":"ScaleX"})"},
      {R"({"owner":{"Modulator":7},"param":"NoiseLevel"})",
       MacroTarget::param(MacroOwner::modulator(7), ParameterType::NoiseLevel),
       R"({"owner":{"Modulator":7},"param":"NoiseLevel"})"},
      {R"({"owner":{"Mask":null},"param":{"MaskRadius":null}})",
       MacroTarget::param(MacroOwner::of(MacroOwnerKind::Mask), ParameterType::MaskRadius),
       R"({"owner":"Mask","param":"MaskRadius"})"},
      {R"({"input_key":"gain","node_stable_id":4})", MacroTarget::node_input(4, "gain"),
       R"({"node_stable_id":4,"input_key":"gain"})"},
      // Both forms' keys, all valid: the parameter form wins.
      {R"({"owner":"Color","param":"ColorHue","node_stable_id":4,"input_key":"gain"})",
       MacroTarget::param(MacroOwner::of(MacroOwnerKind::Color), ParameterType::ColorHue),
       R"({"owner":"Color","param":"ColorHue"})"},
  };
  for (const Case& c : cases) {
    const auto t = read_ok<MacroTarget>(c.text);
    EXPECT_EQ(t, c.expected) << c.text;
    EXPECT_EQ(qj::to_json_text(t), c.written);
  }
  EXPECT_EQ(qj::to_text(qj::to_json_tree(MacroTarget::node_input(4, "gain"))),
            R"({"input_key":"gain","node_stable_id":4})");
}

TEST(ClipMacroTarget, UnreadableTargetsFailWithTheUntaggedMessage) {
  const char* bad[] = {
      R"({"owner":"Modulator","param":"NoiseLevel"})",
      R"({"owner":"DotColor","param":"ColorHue"})",
      R"({"owner":{"Color":1},"param":"ColorHue"})",
      R"({"owner":{"Modulator":-1},"param":"ColorHue"})",
      R"(["Color","ColorHue"])",
      R"({"node_stable_id":-1,"input_key":"k"})",
      R"({"node_stable_id":2.5,"input_key":"k"})",
      R"({"node_stable_id":2})",
      "null",
  };
  for (const char* text : bad)
    EXPECT_EQ(read_error<MacroTarget>(text), "data did not match any variant of untagged enum MacroTarget")
        << text;
}

TEST(ClipMacroTarget, KeysOfATargetAreNotReportedAsUnknown) {
  int reported = 0;
  auto t = qj::from_text_tree<MacroTarget>(R"({"node_stable_id":1,"input_key":"k","extra":true})",
                                           [&](std::string_view, std::string_view) { ++reported; });
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(reported, 0);
}

TEST(ClipMacroTarget, EqualityAndHashCoverFormAndEveryField) {
  const MacroTarget a = MacroTarget::node_input(4, "gain");
  const MacroTarget b = MacroTarget::node_input(4, "Gain");
  const MacroTarget c = MacroTarget::node_input(5, "gain");
  const MacroTarget d = MacroTarget::param(MacroOwner::modulator(1), ParameterType::NoiseLevel);
  const MacroTarget e = MacroTarget::param(MacroOwner::modulator(2), ParameterType::NoiseLevel);
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(d, e);
  EXPECT_EQ(a, MacroTarget::node_input(4, "gain"));
  std::unordered_set<MacroTarget> set{a, b, c, d, e, MacroTarget::node_input(4, "gain")};
  EXPECT_EQ(set.size(), 5u);
  EXPECT_EQ(to_string(d), "Param { owner: Modulator(1), param: NoiseLevel }");
  EXPECT_EQ(to_string(a), "NodeInput { node_stable_id: 4, input_key: \"gain\" }");
}

}  // namespace clip_parameter_names_test
