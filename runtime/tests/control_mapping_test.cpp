// MIDI and OSC mappings: their stored form as written and read, the refusals
// of the reader, equality and the specificity of OSC addresses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json/record.hpp"
#include "runtime/midi/mapping.hpp"
#include "runtime/osc/mapping.hpp"

namespace control_mapping_test {

namespace json = quorvexia::engine::json;
using namespace quorvexia::runtime;

MidiMapping bpm_value(std::optional<std::uint8_t> channel, MidiSource source) {
  return MidiMapping{channel, source, target::Bpm{BpmParam::Value}};
}

TEST(MidiMappingTest, WritesRangeAndRelativeOnlyWhenTheyDiffer) {
  struct Case {
    MidiMapping mapping;
    std::string text;
  };
  MidiMapping half = bpm_value(0, MidiSource::cc(7));
  half.range = {0.0F, 0.5F};
  MidiMapping almost = bpm_value(0, MidiSource::cc(7));
  almost.range = {0.0F, 0.99F};
  MidiMapping relative = bpm_value(0, MidiSource::cc(13));
  relative.relative = true;
  MidiMapping negative_zero = bpm_value(0, MidiSource::cc(7));
  negative_zero.range = {-0.0F, 1.0F};
  const std::vector<Case> cases = {
      {bpm_value(0, MidiSource::cc(54)), R"({"channel":0,"source":{"Cc":54},"target":{"Bpm":"Value"}})"},
      {bpm_value(std::nullopt, MidiSource::note(99)),
       R"({"channel":null,"source":{"Note":99},"target":{"Bpm":"Value"}})"},
      {half, R"({"channel":0,"source":{"Cc":7},"target":{"Bpm":"Value"},"range":[0.0,0.5]})"},
      {almost, R"({"channel":0,"source":{"Cc":7},"target":{"Bpm":"Value"},"range":[0.0,0.99]})"},
      {relative, R"({"channel":0,"source":{"Cc":13},"target":{"Bpm":"Value"},"relative":true})"},
      {negative_zero, R"({"channel":0,"source":{"Cc":7},"target":{"Bpm":"Value"}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::to_json_text(c.mapping), c.text);
    auto back = json::from_text<MidiMapping>(c.text);
    ASSERT_TRUE(back) << c.text << ": " << back.error().message;
    EXPECT_EQ(*back, c.mapping) << c.text;
  }
}

TEST(MidiMappingTest, ReadsDefaultsExtraKeysAndTheArrayForm) {
  auto read = json::from_text<MidiMapping>(
      R"({"note":"by hand","target":{"Macro":2},"source":{"Note":32},"range":[0.0,1.0]})");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->channel, std::nullopt);
  EXPECT_EQ(read->source, MidiSource::note(32));
  EXPECT_EQ(read->target, ControlTarget{target::Macro{2}});
  EXPECT_FALSE(read->relative);
  // The hand-written note and the default range are not written back.
  EXPECT_EQ(json::to_json_text(*read), R"({"channel":null,"source":{"Note":32},"target":{"Macro":2}})");

  auto array = json::from_text<MidiMapping>(R"([3,{"Cc":200},{"Macro":1},[1.0,0.0],true])");
  ASSERT_TRUE(array) << array.error().message;
  EXPECT_EQ(array->channel, 3);
  EXPECT_EQ(array->source, MidiSource::cc(200));  // kept, never matches
  EXPECT_EQ(array->range, (ControlRange{1.0F, 0.0F}));
  EXPECT_TRUE(array->relative);
  EXPECT_TRUE(json::from_text<MidiMapping>(R"([null,{"Cc":1},{"Macro":1}])"));
}

TEST(MidiMappingTest, RefusesMalformedMappings) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {R"({"channel":0,"target":{"Macro":0}})", "missing field `source`"},
      {R"({"channel":0,"source":{"Cc":1}})", "missing field `target`"},
      {R"({"source":{"Cc":1},"source":{"Cc":2},"target":{"Macro":0}})", "duplicate field `source`"},
      {R"({"source":"Note","target":{"Macro":0}})", "invalid type: unit variant, expected newtype variant"},
      {R"({"source":{"Cc":1,"Note":2},"target":{"Macro":0}})",
       "invalid value: map, expected map with a single key"},
      {R"({"source":{"Pitch":1},"target":{"Macro":0}})", "unknown variant `Pitch`, expected `Cc` or `Note`"},
      {R"({"source":{"Cc":256},"target":{"Macro":0}})", "invalid value: integer `256`, expected u8"},
      {R"({"source":{"Cc":1},"target":{"Macro":0},"range":[0.0]})",
       "invalid length 1, expected an array of length 2"},
      {R"([0,{"Cc":1}])", "invalid length 2, expected struct MidiMapping with 5 elements"},
  };
  for (const auto& c : cases) {
    auto got = json::from_text<MidiMapping>(c.text);
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error().message, c.message) << c.text;
  }
}

TEST(MidiMappingTest, EqualityIsExact) {
  MidiMapping a = bpm_value(0, MidiSource::cc(7));
  MidiMapping b = a;
  EXPECT_EQ(a, b);
  b.range[1] = 0.9999999F;
  EXPECT_NE(a, b);
  b = a;
  b.channel.reset();
  EXPECT_NE(a, b);
  b = a;
  b.source = MidiSource::note(7);
  EXPECT_NE(a, b);
  b = a;
  b.target = target::Bpm{BpmParam::Tap};
  EXPECT_NE(a, b);
  EXPECT_EQ(to_string(MidiSource::cc(16)), "Cc(16)");
  EXPECT_EQ(to_string(MidiSource::note(99)), "Note(99)");
}

TEST(OscMappingTest, WritesRangeOnlyWhenNotDefault) {
  auto plain = json::from_text<OscMapping>(R"({"address":"/fader/1","target":{"Macro":0},"comment":"x"})");
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_EQ(plain->range, kDefaultControlRange);
  EXPECT_EQ(json::to_json_text(*plain), R"({"address":"/fader/1","target":{"Macro":0}})");

  for (const ControlRange range : {ControlRange{0.0F, 127.0F}, ControlRange{1.0F, 0.0F}}) {
    OscMapping m{"/fader/*", target::Macro{1}, range};
    const std::string text = json::to_json_text(m);
    EXPECT_NE(text.find(R"("range":)"), std::string::npos) << text;
    auto back = json::from_text<OscMapping>(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, m);
  }
  auto array = json::from_text<OscMapping>(R"(["/a",{"Macro":3},[0.0,2.0]])");
  ASSERT_TRUE(array) << array.error().message;
  EXPECT_EQ(array->range, (ControlRange{0.0F, 2.0F}));
}

TEST(OscMappingTest, RefusesMalformedMappings) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {R"({"target":{"Macro":0}})", "missing field `address`"},
      {R"({"address":"/a"})", "missing field `target`"},
      {R"({"address":"/a","address":"/b","target":{"Macro":0}})", "duplicate field `address`"},
      {R"({"address":5,"target":{"Macro":0}})", "invalid type: integer `5`, expected a string"},
      {R"(7)", "invalid type: integer `7`, expected struct OscMapping"},
  };
  for (const auto& c : cases) {
    auto got = json::from_text<OscMapping>(c.text);
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error().message, c.message) << c.text;
  }
}

TEST(OscMappingTest, SpecificityCountsNamedSegments) {
  struct Case {
    std::string address;
    std::size_t expected;
  };
  const std::vector<Case> cases = {{"/a/b/c", 3}, {"/a/*/c", 2}, {"/a/**", 1},    {"/**", 0},
                                   {"//a//", 1},  {"", 0},       {"/fader/*", 1}, {"/fader/1", 2}};
  for (const auto& c : cases) EXPECT_EQ(specificity(c.address), c.expected) << c.address;
}

}  // namespace control_mapping_test
