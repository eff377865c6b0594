// The MIDI configuration file's record: the built-in controller defaults
// against their tables, merging and stripping the defaults, the port queries
// and the reader's refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/json/record.hpp"
#include "runtime/midi/defaults.hpp"
#include "runtime/prefs/midi_config.hpp"

namespace midi_config_test {

namespace json = quorvexia::engine::json;
using namespace quorvexia::runtime;

constexpr const char* kApc = "APC40 mkII";
constexpr const char* kTwister = "Midi Fighter Twister";

MidiMapping map(std::uint8_t ch, MidiSource s, ControlTarget t) { return MidiMapping{ch, s, std::move(t)}; }
ControlTarget fx(FxPresetShort preset, const char* key) {
  return target::SelectedOutputGroupFxByPreset{FxPresetParam{preset, key}};
}
ControlTarget group(std::uint64_t g, OutputGroupParam p) { return target::OutputGroup{g, p}; }

// The controller tables, written out independently of the embedded document.
MidiConfig tables() {
  using enum OutputGroupParam;
  std::vector<MidiMapping> apc;
  for (std::uint8_t i = 0; i < 6; ++i) apc.push_back(map(0, MidiSource::cc(16 + i), target::Macro{i}));
  apc.push_back(map(0, MidiSource::cc(52), target::GlobalOutput{GlobalOutputParam::Speed}));
  apc.push_back(map(0, MidiSource::cc(54), target::Bpm{BpmParam::Value}));
  apc.push_back(map(0, MidiSource::cc(13), target::Bpm{BpmParam::Value}));
  apc.back().relative = true;
  apc.push_back(map(0, MidiSource::note(99), target::Bpm{BpmParam::Tap}));
  const struct {
    std::uint8_t first_note;
    std::uint64_t row, column;
  } cells[] = {{32, 0, 0}, {24, 0, 8}, {16, 1, 0}, {8, 1, 8}, {0, 2, 0}};
  for (const auto& c : cells) {
    for (std::uint8_t i = 0; i < 8; ++i) {
      apc.push_back(map(0, MidiSource::note(c.first_note + i), target::ClipCell{c.row, c.column + i}));
    }
  }
  const struct {
    MidiSource source;
    OutputGroupParam param;
  } per_group[] = {{MidiSource::note(50), Send},
                   {MidiSource::note(52), Clear},
                   {MidiSource::note(49), Select},
                   {MidiSource::note(51), SelectClip},
                   {MidiSource::cc(7), Opacity}};
  for (const auto& row : per_group) {
    for (std::uint8_t k = 0; k < 8; ++k) apc.push_back(map(k, row.source, group(k, row.param)));
  }
  apc.push_back(map(0, MidiSource::cc(47), target::BankShiftEncoder{BankShiftAxis::Horizontal}));
  apc.push_back(map(0, MidiSource::cc(51), fx(FxPresetShort::Strobe, "rate")));
  apc.push_back(map(0, MidiSource::note(82), fx(FxPresetShort::Colorize, "enabled")));
  apc.push_back(map(0, MidiSource::note(83), fx(FxPresetShort::Strobe, "enabled")));
  apc.push_back(map(0, MidiSource::note(91), target::Timecode{TimecodeParam::PlayPause}));
  apc.push_back(map(0, MidiSource::note(81), target::GlobalOutput{GlobalOutputParam::Blackout}));

  std::vector<MidiMapping> tw;
  tw.push_back(map(3, MidiSource::note(8), target::Cue{CueParam{CueAction::Previous}}));
  tw.push_back(map(3, MidiSource::note(10), target::Cue{CueParam{CueAction::Next}}));
  tw.push_back(map(3, MidiSource::note(11), target::GlobalOutput{GlobalOutputParam::Blackout}));
  tw.push_back(map(3, MidiSource::note(13), target::Bpm{BpmParam::Tap}));
  for (std::uint8_t i = 0; i < 6; ++i) tw.push_back(map(0, MidiSource::cc(i), target::Macro{i}));
  tw.push_back(map(0, MidiSource::cc(6), target::GlobalOutput{GlobalOutputParam::Speed}));
  tw.push_back(map(0, MidiSource::cc(12), target::Bpm{BpmParam::Value}));
  tw.push_back(map(1, MidiSource::cc(6), target::Timecode{TimecodeParam::PlayPause}));
  for (std::uint8_t g = 0; g < 8; ++g) tw.push_back(map(0, MidiSource::cc(16 + g), group(g, Opacity)));
  for (std::uint8_t g = 0; g < 8; ++g) tw.push_back(map(1, MidiSource::cc(16 + g), group(g, Send)));
  for (std::uint8_t g = 0; g < 8; ++g) tw.push_back(map(1, MidiSource::cc(24 + g), group(g, Select)));
  tw.push_back(map(0, MidiSource::cc(35), fx(FxPresetShort::Strobe, "rate")));
  tw.push_back(map(1, MidiSource::cc(32), fx(FxPresetShort::Colorize, "enabled")));
  tw.push_back(map(1, MidiSource::cc(35), fx(FxPresetShort::Strobe, "enabled")));

  MidiConfig config;
  config.ports[kApc] = MidiPort{true, true, false, std::move(apc)};
  config.ports[kTwister] = MidiPort{true, true, false, std::move(tw)};
  return config;
}

MidiConfig read(const std::string& text) {
  auto config = json::from_text<MidiConfig>(text);
  EXPECT_TRUE(config) << text << ": " << config.error().message;
  return config ? *config : MidiConfig{};
}

TEST(MidiDefaultsTest, EmbeddedDocumentMatchesTheControllerTables) {
  const MidiConfig defaults = default_midi_config();
  const MidiConfig expected = tables();
  ASSERT_EQ(defaults.ports.at(kApc).mappings.size(), 96U);
  ASSERT_EQ(defaults.ports.at(kTwister).mappings.size(), 40U);
  for (const auto& [name, port] : expected.ports) {
    const auto& got = defaults.ports.at(name).mappings;
    for (std::size_t i = 0; i < port.mappings.size(); ++i) {
      EXPECT_EQ(json::to_json_text(got[i]), json::to_json_text(port.mappings[i])) << name << " #" << i + 1;
    }
  }
  EXPECT_EQ(defaults, expected);
  EXPECT_EQ(MidiConfig::defaults(), expected);
  // The document is in the file's own form: written and read back, it stays.
  EXPECT_EQ(read(json::to_json_text(defaults, json::Style::Pretty)), defaults);
}

TEST(MidiConfigTest, EmptyFileLoadsTheBuiltInPorts) {
  MidiConfig empty = read("{}");
  EXPECT_TRUE(empty.ports.empty());
  EXPECT_TRUE(empty.input_ports().empty());
  EXPECT_TRUE(empty.all_mappings().empty());
  empty.merge_defaults();
  EXPECT_EQ(empty, tables());
  EXPECT_EQ(empty.all_mappings().size(), 136U);
  const std::vector<std::string> both{kApc, kTwister};
  EXPECT_EQ(empty.input_ports(), both);
  EXPECT_EQ(empty.output_ports(), both);
  EXPECT_TRUE(empty.clock_ports().empty());
}

TEST(MidiConfigTest, AllMappingsIgnoresSwitchesAndKeepsStoredOrder) {
  MidiConfig config;
  config.ports["b"] =
      MidiPort{false,
               false,
               true,
               {map(0, MidiSource::cc(2), target::Macro{0}), map(0, MidiSource::cc(1), target::Macro{1})}};
  config.ports["a"] = MidiPort{true, false, false, {map(5, MidiSource::note(3), target::Macro{2})}};
  const MidiMappingPairs pairs = config.all_mappings();
  ASSERT_EQ(pairs.size(), 3U);
  EXPECT_EQ(pairs[0].first, "a");
  EXPECT_EQ(pairs[1].second.source, MidiSource::cc(2));
  EXPECT_EQ(pairs[2].second.source, MidiSource::cc(1));
  EXPECT_EQ(config.input_ports(), std::vector<std::string>{"a"});
  EXPECT_EQ(config.clock_ports(), std::vector<std::string>{"b"});
}

TEST(MidiConfigTest, StripKeepsOnlyWhatDiffersFromTheDefaults) {
  MidiConfig untouched = tables();
  untouched.ports["My Keys"] = MidiPort{true, false, false, {}};
  untouched.strip_defaults();
  EXPECT_EQ(untouched.ports.size(), 1U);
  EXPECT_EQ(
      json::to_json_text(untouched),
      R"({"ports":{"My Keys":{"input_enabled":true,"output_enabled":false,"clock_enabled":false,"mappings":[]}}})");
  untouched.merge_defaults();
  EXPECT_EQ(untouched.ports.size(), 3U);
  EXPECT_EQ(untouched.ports.at(kApc), tables().ports.at(kApc));

  // One switch changed: the whole port is written, all its mappings with it.
  MidiConfig output_off = tables();
  output_off.ports.at(kTwister).output_enabled = false;
  output_off.strip_defaults();
  ASSERT_EQ(output_off.ports.size(), 1U);
  EXPECT_EQ(read(json::to_json_text(output_off)).ports.at(kTwister).mappings.size(), 40U);

  // The default mappings in another order are the user's own.
  MidiConfig reordered = tables();
  auto& apc = reordered.ports.at(kApc).mappings;
  std::swap(apc[0], apc[1]);
  reordered.strip_defaults();
  EXPECT_EQ(reordered.ports.size(), 1U);
  EXPECT_EQ(reordered.ports.at(kApc).mappings.size(), 96U);

  // A range end of 0.9999999 is a change too.
  MidiConfig nudged = tables();
  nudged.ports.at(kApc).mappings.back().range[1] = 0.9999999F;
  nudged.strip_defaults();
  EXPECT_TRUE(nudged.ports.contains(kApc));
}

TEST(MidiConfigTest, BuiltInPortWithEmptyListStaysEmpty) {
  MidiConfig config = read(R"({"ports":{"APC40 mkII":{"input_enabled":true}}})");
  config.merge_defaults();
  EXPECT_TRUE(config.ports.at(kApc).mappings.empty());
  EXPECT_FALSE(config.ports.at(kApc).output_enabled);
  EXPECT_EQ(config.ports.at(kTwister).mappings.size(), 40U);
  EXPECT_EQ(config.all_mappings().size(), 40U);
}

TEST(MidiConfigTest, WritesRangeOnlyWhenNotDefault) {
  MidiConfig config = read(
      R"({"ports":{"p":{"mappings":[{"channel":1,"source":{"Cc":1},"target":{"Macro":0},"range":[0.0,1.0]},)"
      R"({"channel":1,"source":{"Cc":2},"target":{"Macro":1},"range":[0.0,0.5]}]}}})");
  EXPECT_EQ(
      json::to_json_text(config),
      R"({"ports":{"p":{"input_enabled":false,"output_enabled":false,"clock_enabled":false,"mappings":[)"
      R"({"channel":1,"source":{"Cc":1},"target":{"Macro":0}},)"
      R"({"channel":1,"source":{"Cc":2},"target":{"Macro":1},"range":[0.0,0.5]}]}}})");
}

TEST(MidiConfigTest, RepeatedPortNameKeepsTheLaterPort) {
  const MidiConfig config =
      read(R"({"ports":{"p":{"input_enabled":true},"p":{"clock_enabled":true,"extra":[1,2]}},"other":0})");
  ASSERT_EQ(config.ports.size(), 1U);
  EXPECT_FALSE(config.ports.at("p").input_enabled);
  EXPECT_TRUE(config.ports.at("p").clock_enabled);
}

TEST(MidiConfigTest, RefusesMalformedFiles) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {R"({"ports":{"p":{"mappings":[{"channel":0,"target":{"Macro":0}}]}}})", "missing field `source`"},
      {R"({"ports":{},"ports":{}})", "duplicate field `ports`"},
      {R"({"ports":{"p":{"input_enabled":true,"input_enabled":false}}})", "duplicate field `input_enabled`"},
      {R"({"ports":{"p":7}})", "invalid type: integer `7`, expected struct MidiPort"},
      {R"(true)", "invalid type: boolean `true`, expected struct MidiConfig"},
  };
  for (const auto& c : cases) {
    auto got = json::from_text<MidiConfig>(c.text);
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error().message, c.message) << c.text;
  }
}

}  // namespace midi_config_test
