#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/clip/macros/macros.hpp"
#include "engine/json/record.hpp"
#include "engine/tests/json_test_support.hpp"

namespace clip_macros_test {

namespace json = quorvexia::engine::json;
using quorvexia::engine::clip::MacroLink;
using quorvexia::engine::clip::MacroOwner;
using quorvexia::engine::clip::MacroOwnerKind;
using quorvexia::engine::clip::MacroParam;
using quorvexia::engine::clip::Macros;
using quorvexia::engine::clip::MacroTarget;
using quorvexia::engine::clip::ParameterType;
using quorvexia::engine::test::read_error;
using quorvexia::engine::test::read_ok;

MacroParam hue_param(std::uint64_t layer_id) {
  MacroParam p;
  p.target = MacroTarget::param(MacroOwner::of(MacroOwnerKind::Color), ParameterType::ColorHue);
  p.range = {0.0f, 360.0f};
  p.layer_id = layer_id;
  return p;
}

// Reads `text` and returns what was logged on the way.
std::string logged_while_reading(std::string_view text, Macros& out) {
  testing::internal::CaptureStderr();
  out = read_ok<Macros>(text);
  return testing::internal::GetCapturedStderr();
}

TEST(ClipMacros, EmptyFormsReadSixDefaultLinks) {
  for (std::string_view text : {"{}", "[]", R"({"link_2": null})", R"([null, null])"}) {
    const Macros m = read_ok<Macros>(text);
    EXPECT_EQ(m, Macros{}) << text;
    EXPECT_EQ(m.links[5].value, 0.5f);
  }
}

TEST(ClipMacros, ALinkWithoutParamsIsNotStoredAndReadsBackAtHalf) {
  Macros m;
  m.links[0].value = 0.8f;
  m.links[2].value = 0.25f;
  m.links[2].params.push_back(hue_param(5));
  const std::string text = json::to_json_text(m);
  EXPECT_EQ(text, R"({"link_3":{"value":0.25,"params":[{"target":{"owner":"Color","param":"ColorHue"},)"
                  R"("range":[0.0,360.0],"inverted":false,"layer_id":5}]}})");
  const Macros back = read_ok<Macros>(text);
  EXPECT_EQ(back.links[0].value, 0.5f);
  EXPECT_EQ(back.links[2], m.links[2]);
}

TEST(ClipMacros, ParamFieldsAndTheirDefaults) {
  const Macros m = read_ok<Macros>(
      R"({"link_1": {"params": [{"target": {"owner": "Output", "param": "ScaleX"}, "range": [2, 0],)"
      R"( "inverted": true, "all_layers": true}]}, "link_6": {"value": 1, "params": []}})");
  ASSERT_EQ(m.links[0].params.size(), 1u);
  const MacroParam& p = m.links[0].params[0];
  EXPECT_EQ(m.links[0].value, 0.5f);
  EXPECT_EQ(p.layer_id, 0u);
  EXPECT_TRUE(p.all_layers);
  EXPECT_EQ(p.range, (std::array<float, 2>{2.0f, 0.0f}));
  EXPECT_EQ(m.links[5].value, 1.0f);
  // "Output" is written back under the current name; all_layers follows layer_id.
  EXPECT_EQ(json::to_json_text(m.links[0].params[0]),
            R"({"target":{"owner":"Transform","param":"ScaleX"},"range":[2.0,0.0],"inverted":true,)"
            R"("layer_id":0,"all_layers":true})");
}

TEST(ClipMacros, UnreadableParamsAreDroppedWithAWarning) {
  Macros m;
  const std::string log = logged_while_reading(
      R"({"link_1": {"value": 0.3, "params": [)"
      R"({"target": {"owner": "Color", "param": "ColorHue"}, "range": [0, 1], "inverted": false},)"
      R"({"target": {"owner": "Modulator", "param": "OscLevel"}, "range": [0, 1], "inverted": false},)"
      R"({"target": {"owner": "Color", "param": "ColorHue"}, "range": [0, 1, 2], "inverted": false},)"
      R"({"target": {"node_stable_id": 4, "input_key": "gain"}, "range": [0, 1], "inverted": false},)"
      R"({"target": {"node_stable_id": -1, "input_key": "gain"}, "range": [0, 1], "inverted": false},)"
      R"({"target": {"node_stable_id": 4, "input_key": "gain"}, "inverted": false}]}})",
      m);
  ASSERT_EQ(m.links[0].params.size(), 2u);
  EXPECT_EQ(m.links[0].value, 0.3f);
  EXPECT_EQ(m.links[0].params[1].target, MacroTarget::node_input(4, "gain"));
  EXPECT_NE(log.find("Dropped unrecoverable project data while loading: "), std::string::npos) << log;
  EXPECT_NE(log.find("data did not match any variant of untagged enum MacroTarget\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("missing field `range`"), std::string::npos) << log;
}

TEST(ClipMacros, MalformedLinksFailTheWholeRead) {
  EXPECT_EQ(read_error<Macros>("null"), "invalid type: unit value, expected struct StoredMacros");
  EXPECT_EQ(read_error<Macros>(R"({"link_1": {"params": null}})"),
            "invalid type: unit value, expected a sequence");
  EXPECT_EQ(read_error<Macros>(R"({"link_1": {"value": "1"}})"), R"(invalid type: string "1", expected f32)");
  EXPECT_EQ(read_error<Macros>(R"({"link_1": true})"),
            "invalid type: boolean `true`, expected struct StoredMacroLink");
  EXPECT_EQ(read_error<Macros>("[null, null, null, null, null, null, null]"),
            "invalid length 7, expected fewer elements in array");
  EXPECT_EQ(read_error<Macros>(R"({"link_1": [0.5, [], 3]})"),
            "invalid length 3, expected fewer elements in array");
}

TEST(ClipMacros, ParamArrayFormTakesThreeToFiveValues) {
  const MacroParam p = read_ok<MacroParam>(R"([{"owner": "Color", "param": "ColorHue"}, [0, 1], true])");
  EXPECT_TRUE(p.inverted);
  EXPECT_EQ(read_error<MacroParam>(R"([{"owner": "Color", "param": "ColorHue"}, [0, 1]])"),
            "invalid length 2, expected struct MacroParam with 5 elements");
}

TEST(ClipMacros, EqualityComparesLinksInOrder) {
  Macros a;
  a.links[1].params = {hue_param(1), hue_param(2)};
  Macros b = a;
  EXPECT_EQ(a, b);
  std::swap(b.links[1].params[0], b.links[1].params[1]);
  EXPECT_NE(a, b);
  b = a;
  b.links[1].value = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(b, b);
}

// A file always reads back: a non-finite link value or range end is written
// as its default there, and as null elsewhere.
TEST(ClipMacros, NonFiniteNumbersInFilesAreReplacedByDefaults) {
  Macros m;
  m.links[0].value = std::numeric_limits<float>::infinity();
  m.links[0].params.push_back(hue_param(3));
  m.links[0].params[0].range[1] = std::numeric_limits<float>::quiet_NaN();
  testing::internal::CaptureStderr();
  const std::string file = json::to_file_text(m);
  const std::string log = testing::internal::GetCapturedStderr();
  const Macros back = read_ok<Macros>(file);
  EXPECT_EQ(back.links[0].value, 0.5f);
  ASSERT_EQ(back.links[0].params.size(), 1u);
  EXPECT_EQ(back.links[0].params[0].range, (std::array<float, 2>{0.0f, 1.0f}));
  EXPECT_NE(log.find("range"), std::string::npos) << log;
  EXPECT_NE(json::to_json_text(m).find(R"("value":null)"), std::string::npos);
}

TEST(ClipMacros, DiagnosticTextsNameRecordsFormsAndFields) {
  MacroParam p = hue_param(7);
  p.inverted = true;
  EXPECT_EQ(to_string(p),
            "MacroParam { target: Param { owner: Color, param: ColorHue }, range: (0.0, 360.0), "
            "inverted: true, layer_id: 7, all_layers: false }");

  MacroLink link;
  link.value = 0.25f;
  link.params.push_back(MacroParam{MacroTarget::node_input(4, "gain"), {1.0f, 0.0f}, false, 0, true});
  link.params.front().target = MacroTarget::param(MacroOwner::modulator(3), ParameterType::ColorHue);
  EXPECT_EQ(to_string(link),
            "MacroLink { value: 0.25, params: [MacroParam { target: Param { owner: Modulator(3), param: "
            "ColorHue }, range: (1.0, 0.0), inverted: false, layer_id: 0, all_layers: true }] }");

  const std::string six = to_string(Macros{});
  EXPECT_EQ(six.rfind("Macros { links: [MacroLink { value: 0.5, params: [] }, ", 0), 0u) << six;
  std::size_t links = 0;
  for (std::size_t at = six.find("MacroLink"); at != std::string::npos; at = six.find("MacroLink", at + 1))
    ++links;
  EXPECT_EQ(links, 6u);
}

}  // namespace clip_macros_test
