#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/json/record.hpp"

namespace json = quorvexia::engine::json;
using namespace quorvexia::engine::clip;

namespace clip_modulation_state_test {

std::string read_error(std::string_view text) {
  auto r = json::from_text_tree<ClipModulationState>(text);
  return r ? std::string("<ok>") : r.error().message;
}

ClipModulationState read_ok(std::string_view text) {
  auto r = json::from_text_tree<ClipModulationState>(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().message);
  return r ? *r : ClipModulationState{};
}

// Reads `text` and returns what was logged on the way.
std::string logged_while_reading(std::string_view text, ClipModulationState& out) {
  testing::internal::CaptureStderr();
  out = read_ok(text);
  return testing::internal::GetCapturedStderr();
}

std::vector<std::uint64_t> ids(const ClipModulationState& s) {
  std::vector<std::uint64_t> out;
  for (const ModulationRouting& r : s.routings) out.push_back(r.id);
  return out;
}

ModulationTarget target(OwnerKind owner, ParameterType param) { return {ParameterOwner::of(owner), param}; }

TEST(ClipModulationState, EmptyObjectReadsTheDefaultAndWritesAllFourKeys) {
  const ClipModulationState s = read_ok("{}");
  EXPECT_EQ(s, ClipModulationState{});
  EXPECT_EQ(json::to_json_text(s),
            R"({"modulators":[],"routings":[],"next_modulator_id":0,"next_routing_id":0})");
  EXPECT_EQ(json::to_text(json::to_json_tree(s)),
            R"({"modulators":[],"next_modulator_id":0,"next_routing_id":0,"routings":[]})");
  // The positional form: trailing fields take their defaults.
  EXPECT_EQ(read_ok("[[], [], 3]").next_modulator_id, 3u);
  EXPECT_EQ(read_error("[[], [], 0, 0, 0]"), "invalid length 5, expected fewer elements in array");
}

TEST(ClipModulationState, RoutingsAreWrittenWithTheirOptionalKeysLeftOut) {
  const ClipModulationState s = read_ok(
      R"({"routings": [{"source_id": 3, "target": {"owner": "Color", "param": "ColorHue"}, "amount": 0.5,
          "invert": false, "curve": null}]})");
  ASSERT_EQ(s.routings.size(), 1u);
  EXPECT_EQ(s.routings[0], (ModulationRouting{0, 3, target(OwnerKind::Color, ParameterType::ColorHue),
                                              std::nullopt, 0.5f, false, std::nullopt}));
  EXPECT_EQ(
      json::to_json_text(s.routings[0]),
      R"({"id":0,"source_id":3,"target":{"owner":"Color","param":"ColorHue"},"layer_id":null,"amount":0.5})");

  ModulationRouting full{
      1,           2,    {ParameterOwner::modulator(ModulatorType::Oscillator, 2), ParameterType::OscCycles},
      7,           0.1f, true,
      RemapCurve{}};
  EXPECT_EQ(
      json::to_json_text(full),
      R"({"id":1,"source_id":2,"target":{"owner":{"Modulator":["Oscillator",2]},"param":"OscCycles"},)"
      R"("layer_id":7,"amount":0.1,"invert":true,"curve":{"keyframes":[{"phase":0.0,"value":0.0,"curve":"Linear"},)"
      R"({"phase":1.0,"value":1.0,"curve":"Linear"}]}})");
  EXPECT_EQ(
      json::to_text(json::to_json_tree(full)),
      R"({"amount":0.10000000149011612,"curve":{"keyframes":[{"curve":"Linear","phase":0.0,"value":0.0},)"
      R"({"curve":"Linear","phase":1.0,"value":1.0}]},"id":1,"invert":true,"layer_id":7,"source_id":2,)"
      R"("target":{"owner":{"Modulator":["Oscillator",2]},"param":"OscCycles"}})");
  EXPECT_EQ(json::from_text_tree<ModulationRouting>(json::to_json_text(full)), full);

  // Older names come back under the current ones; an integer amount is a float.
  const ClipModulationState older = read_ok(
      R"({"routings": [{"source_id": 1, "target": {"owner": "Output", "param": "ScaleX"}, "amount": 3},
                       {"source_id": 1, "target": [{"Modulator": ["Lfo", 2]}, "OscFrequency"], "amount": 1}]})");
  ASSERT_EQ(older.routings.size(), 2u);
  EXPECT_EQ(older.routings[0].amount, 3.0f);
  EXPECT_EQ(json::to_json_text(older.routings[0].target), R"({"owner":"Transform","param":"ScaleX"})");
  EXPECT_EQ(json::to_json_text(older.routings[1].target),
            R"({"owner":{"Modulator":["Oscillator",2]},"param":"OscCycles"})");

  // The positional form of a routing.
  auto positional = json::from_text_tree<ModulationRouting>(R"([4, 3, ["Color", "ColorHue"], null, 0.5])");
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->id, 4u);
  EXPECT_EQ(positional->amount, 0.5f);
  auto short_form = json::from_text_tree<ModulationRouting>(R"([4, 3, ["Color", "ColorHue"]])");
  ASSERT_FALSE(short_form);
  EXPECT_EQ(short_form.error().message,
            "invalid length 4, expected struct ModulationRouting with 7 elements");
}

TEST(ClipModulationState, AnUnreadableRoutingCostsOnlyItself) {
  ClipModulationState s;
  const std::string log = logged_while_reading(
      R"({"routings": [
          {"id": 1, "source_id": 0, "target": {"owner": "Color", "param": "ColorHue"}, "amount": 0.5},
          {"id": 2, "source_id": 0, "target": {"owner": "Color", "param": "ColorSaturation"}},
          {"id": 3, "source_id": 1, "target": {"owner": "Shape", "param": "ShapeSize"}, "amount": 0.25}]})",
      s);
  EXPECT_EQ(ids(s), (std::vector<std::uint64_t>{1, 3}));
  EXPECT_NE(
      log.find("Dropped unrecoverable project data while loading: routings[1]: missing field `amount`\n"),
      std::string::npos)
      << log;
  EXPECT_EQ(log.find("Dropped", log.find("Dropped") + 1), std::string::npos) << log;

  // The list of the routing-list example: the first is superseded by the
  // last, the second lacks its target, the third is no routing at all.
  const std::string two = logged_while_reading(
      R"({"routings": [{"id":1,"source_id":0,"target":{"owner":"Color","param":"ColorHue"},"amount":0.5},
          {"source_id":0,"amount":1}, 7,
          {"id":2,"source_id":1,"target":{"owner":"Color","param":"ColorHue"},"amount":0.25,"extra":true}]})",
      s);
  ASSERT_EQ(s.routings.size(), 1u);
  EXPECT_EQ(s.routings[0].id, 2u);
  EXPECT_EQ(s.routings[0].amount, 0.25f);
  EXPECT_NE(two.find("routings[1]: missing field `target`"), std::string::npos) << two;
  EXPECT_NE(two.find("routings[2]: invalid type: integer `7`, expected struct ModulationRouting"),
            std::string::npos)
      << two;

  // Every kind of failure inside an element drops that element only.
  for (
      const char* routing : {
          R"({"source_id": 1, "target": {"owner": "Color", "param": "ColorHue"}, "amount": "3"})",
          R"({"source_id": 1, "target": {"owner": "Color", "param": "ColorHue"}, "amount": null})",
          R"({"source_id": 1, "target": {"owner": "Color", "param": "ColorHue"}, "amount": 1, "invert": null})",
          R"({"source_id": -1, "target": {"owner": "Color", "param": "ColorHue"}, "amount": 1})",
          R"({"source_id": 1, "target": {"owner": "Colour", "param": "ColorHue"}, "amount": 1})",
          R"({"source_id": 1, "target": {"param": "ColorHue"}, "amount": 1})",
          R"({"source_id": 1, "target": {"owner": "Color", "param": "ColorHue"}, "amount": 1, "curve": {}})",
          R"({"source_id": 1, "target": {"owner": "Color", "param": "ColorHue"}, "amount": 1, "curve": []})",
      }) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(read_ok(std::string(R"({"routings": [)") + routing + "]}").routings.empty()) << routing;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Dropped unrecoverable project data"),
              std::string::npos)
        << routing;
  }
}

TEST(ClipModulationState, EverythingButARoutingFailsTheWholeState) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"routings": null})", "invalid type: unit value, expected a sequence"},
      {R"({"routings": {}})", "invalid type: map, expected a sequence"},
      {R"({"next_routing_id": -1})", "invalid value: integer `-1`, expected u64"},
      {R"({"next_modulator_id": 1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"next_modulator_id": null})", "invalid type: unit value, expected u64"},
      {R"({"modulators": [{"id": 1, "mode": "Noise"}, {"id": 2}]})", "missing field `mode`"},
      {R"("modulation")", "invalid type: string \"modulation\", expected struct ClipModulationState"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error(c.text), c.message) << c.text;
  // Read straight from text, a key given twice fails the state.
  auto twice = json::from_text<ClipModulationState>(R"({"routings": [], "routings": []})");
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message, "duplicate field `routings`");
}

TEST(ClipModulationState, OneRoutingPerSlotSurvivesReading) {
  // Two routings from different modulators: their owner, parameters and layers.
  const struct {
    const char* owner;
    const char* first;
    const char* second;
    const char* layers;  // the two "layer_id" values
    std::vector<std::uint64_t> kept;
  } cases[] = {
      {"Color", "ColorHue", "ColorHue", "7, 7", {2}},
      {"Color", "ColorHue", "ColorHue", "7, 8", {1, 2}},
      {"Color", "ColorHue", "ColorHue", "null, 7", {1, 2}},
      {"Color", "ColorLevel", "ColorLightness", "7, 7", {2}},
      {"DotColor", "ColorLevel", "ColorLightness", "7, 7", {2}},
      {"Shape", "ColorLevel", "ColorLightness", "7, 7", {1, 2}},
  };
  for (const auto& c : cases) {
    const std::string layers = c.layers;
    const std::size_t comma = layers.find(',');
    const auto routing = [&](int id, const char* param, const std::string& layer) {
      return "{\"id\": " + std::to_string(id) + ", \"source_id\": " + std::to_string(id) +
             ", \"target\": [\"" + c.owner + "\", \"" + param + "\"], \"amount\": 1, \"layer_id\": " + layer +
             "}";
    };
    const std::string text = "{\"routings\": [" + routing(1, c.first, layers.substr(0, comma)) + ", " +
                             routing(2, c.second, layers.substr(comma + 2)) + "]}";
    EXPECT_EQ(ids(read_ok(text)), c.kept) << text;
  }
  // "layer_id": null and no key at all are the same scope.
  EXPECT_EQ(ids(read_ok(R"({"routings": [
      {"id": 1, "source_id": 1, "target": ["Color", "ColorHue"], "amount": 1, "layer_id": null},
      {"id": 2, "source_id": 2, "target": ["Color", "ColorHue"], "amount": 1}]})")),
            (std::vector<std::uint64_t>{2}));
}

TEST(ClipModulationState, UnknownKeysInsideRoutingsAreNotReported) {
  std::vector<std::string> unknown;
  auto s = json::from_text_tree<ClipModulationState>(
      R"({"extra": 1, "modulators": [{"id": 0, "mode": "Noise", "x": 1}],
          "routings": [{"source_id": 0, "target": {"owner": "Color", "param": "ColorHue", "y": 2},
                        "amount": 1, "z": 3}]})",
      [&](std::string_view path, std::string_view key) {
        unknown.push_back(std::string(path) + "/" + std::string(key));
      });
  ASSERT_TRUE(s);
  EXPECT_EQ(s->routings.size(), 1u);
  EXPECT_EQ(unknown, (std::vector<std::string>{"/extra", "modulators[0]/x"}));
}

TEST(ClipModulationState, NonFiniteAmounts) {
  ClipModulationState s;
  s.routings.push_back(ModulationRouting{1, 0, target(OwnerKind::Color, ParameterType::ColorHue),
                                         std::nullopt, std::nanf(""), false, std::nullopt});
  // Compact text and trees write null, which reading refuses: the routing
  // would be dropped.
  EXPECT_NE(json::to_json_text(s).find(R"("amount":null)"), std::string::npos);
  // A file gets the record's default amount instead, and reads back whole.
  testing::internal::CaptureStderr();
  const std::string file = json::to_file_text(s);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("`amount`"), std::string::npos);
  auto back = json::from_text_tree<ClipModulationState>(file);
  ASSERT_TRUE(back) << file;
  ASSERT_EQ(back->routings.size(), 1u);
  EXPECT_EQ(back->routings[0].amount, 0.0f);
  // A NaN makes a state unequal even to its own copy; order matters too.
  EXPECT_NE(s, ClipModulationState(s));
  ClipModulationState a = read_ok(R"({"routings": [{"id": 1, "source_id": 0, "target": ["Color", "ColorHue"],
      "amount": 1}, {"id": 2, "source_id": 0, "target": ["Shape", "ShapeSize"], "amount": 1}]})");
  ClipModulationState b = a;
  EXPECT_EQ(a, b);
  std::swap(b.routings[0], b.routings[1]);
  EXPECT_NE(a, b);
}

}  // namespace clip_modulation_state_test
