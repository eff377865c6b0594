#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/shape_settings.hpp"
#include "engine/graph/node_enums.hpp"
#include "engine/graph/port_type.hpp"
#include "engine/json/record.hpp"
#include "json_test_support.hpp"

namespace json = quorvexia::engine::json;
using namespace quorvexia::engine::clip;
using namespace quorvexia::engine::graph;

using quorvexia::engine::test::text_read_error;

namespace node_enums_test {

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Every value is written as its name by both writers, and that name (as a
// string or as {"Name": null}) reads back as the same value on every path.
template <class E, std::size_t N>
void expect_names_round_trip(const std::array<std::string_view, N>& names) {
  for (std::size_t i = 0; i < N; ++i) {
    const auto value = static_cast<E>(i);
    SCOPED_TRACE(std::string(names[i]));
    EXPECT_EQ(json::to_json_text(value), quoted(names[i]));
    EXPECT_EQ(json::to_json_tree(value), json::Value(names[i]));
    EXPECT_EQ(json::from_text<E>(quoted(names[i])), value);
    EXPECT_EQ(json::from_text_tree<E>(quoted(names[i])), value);
    EXPECT_EQ(json::from_text<E>("{" + quoted(names[i]) + ": null}"), value);
  }
}

TEST(NodeEnums, ValuesAreWrittenAndReadByName) {
  expect_names_round_trip<BlendMode>(kBlendModeNames);
  expect_names_round_trip<CountOn>(kCountOnNames);
  expect_names_round_trip<MapRangeLimit>(kMapRangeLimitNames);
  expect_names_round_trip<ChaseDirection>(kChaseDirectionNames);
  expect_names_round_trip<WaveformType>(kWaveformTypeNames);
  expect_names_round_trip<InputMode>(kInputModeNames);
  expect_names_round_trip<IldaPlaybackMode>(kIldaPlaybackModeNames);
  expect_names_round_trip<MirrorMode>(kMirrorModeNames);
  expect_names_round_trip<ResolutionSetting>(kResolutionSettingNames);
  expect_names_round_trip<LinePivot>(kLinePivotNames);
  expect_names_round_trip<SyncRate>(kSyncRateNames);

  // Stored indices as the catalogue fixes them.
  EXPECT_EQ(json::from_text<BlendMode>("\"Morph\""), BlendMode{3});
  EXPECT_EQ(json::from_text<SyncRate>("\"bpm\""), SyncRate::Bpm);
  EXPECT_EQ(static_cast<int>(SyncRate::Bpm), 5);
  EXPECT_EQ(json::from_text<ResolutionSetting>("\"very_high\""), ResolutionSetting::VeryHigh);
  EXPECT_EQ(name(PortType::Color), "Color");
}

TEST(NodeEnums, UnknownNamesListEveryAcceptedName) {
  struct Case {
    std::string (*read)(std::string_view);
    std::string_view text;
    std::string_view message;
  };
  const Case cases[] = {
      {text_read_error<BlendMode>, R"("cut")",
       "unknown variant `cut`, expected one of `Cut`, `Fade`, `Wipe`, `Morph`"},
      {text_read_error<CountOn>, R"("Bar")", "unknown variant `Bar`, expected `Beat` or `Trigger`"},
      {text_read_error<MapRangeLimit>, R"("Wrap")",
       "unknown variant `Wrap`, expected one of `Off`, `Clamp`, `Loop`, `Zigzag`"},
      {text_read_error<ChaseDirection>, R"("Backward")",
       "unknown variant `Backward`, expected one of `Forward`, `Reverse`, `Bounce`, `Random`"},
      {text_read_error<WaveformType>, R"("sine")",
       "unknown variant `sine`, expected one of `Sine`, `Triangle`, `Square`, `Line`, `Saw`"},
      {text_read_error<InputMode>, R"(" Text")",
       "unknown variant ` Text`, expected one of `Shape`, `Lissajous`, `Synth`, `File`, `Ndi`, "
       "`LaserReceiver`, `Text`, `Draw`"},
      {text_read_error<IldaPlaybackMode>, R"("loop")",
       "unknown variant `loop`, expected one of `Loop`, `Bounce`, `Random`, `PlayOnceClear`, `PlayOnceHold`"},
      {text_read_error<MirrorMode>, R"("Both")",
       "unknown variant `Both`, expected one of `Off`, `Horizontal`, `Vertical`"},
      {text_read_error<LinePivot>, R"("center")",
       "unknown variant `center`, expected one of `Base`, `Center`, `Tip`"},
      {text_read_error<SyncRate>, R"("Bpm2x")",
       "unknown variant `Bpm2x`, expected one of `bpm_div32`, `bpm_div16`, `bpm_div8`, `bpm_div4`, "
       "`bpm_div2`, "
       "`bpm`, `bpm2x`, `bpm3x`, `bpm4x`, `bpm6x`, `bpm8x`"},
      {text_read_error<SyncRate>, R"("2×bpm")",
       "unknown variant `2×bpm`, expected one of `bpm_div32`, `bpm_div16`, `bpm_div8`, `bpm_div4`, "
       "`bpm_div2`, "
       "`bpm`, `bpm2x`, `bpm3x`, `bpm4x`, `bpm6x`, `bpm8x`"},
      {text_read_error<ResolutionSetting>, R"("High")",
       "unknown variant `High`, expected one of `auto`, `manual`, `low`, `medium`, `high`, `very_high`"},
      {text_read_error<ResolutionSetting>, R"({"Very High": null})",
       "unknown variant `Very High`, expected one of `auto`, `manual`, `low`, `medium`, `high`, `very_high`"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

TEST(NodeEnums, ShapesOtherThanANameAreRefused) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const Case cases[] = {
      {"5", "invalid type: integer `5`, expected string or map"},
      {"null", "invalid type: unit value, expected string or map"},
      {"[\"Cut\"]", "invalid type: sequence, expected string or map"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"Cut": null, "Fade": null})", "invalid value: map, expected map with a single key"},
      {R"({"Fade": 1})", "invalid type: integer `1`, expected unit"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_read_error<BlendMode>(c.text), c.message) << c.text;
  // The shape checks come before any name is looked at, for every enumeration.
  for (const Case& c : std::span(cases).first(5)) {
    EXPECT_EQ(text_read_error<SyncRate>(c.text), c.message) << c.text;
    EXPECT_EQ(text_read_error<WaveformType>(c.text), c.message) << c.text;
    EXPECT_EQ(text_read_error<ResolutionSetting>(c.text), c.message) << c.text;
  }
}

TEST(NodeEnums, WaveformLineReadsAsSaw) {
  EXPECT_EQ(json::from_text<WaveformType>(R"("Line")"), WaveformType::Saw);
  EXPECT_EQ(json::from_text<WaveformType>(R"({"Line": null})"), WaveformType::Saw);
  EXPECT_EQ(json::to_json_text(*json::from_text<WaveformType>(R"("Line")")), R"("Saw")");
}

TEST(NodeEnums, ResolutionReadsOlderForms) {
  EXPECT_EQ(json::from_text<ResolutionSetting>(R"("auto")"), ResolutionSetting::High);
  EXPECT_EQ(json::from_text<ResolutionSetting>(R"({"high": null})"), ResolutionSetting::High);
  EXPECT_EQ(json::to_json_text(*json::from_text<ResolutionSetting>(R"("auto")")), R"("high")");
  EXPECT_EQ(json::to_json_text(*json::from_text<ResolutionSetting>(R"({"manual": 30})")), R"("medium")");

  // The bands of a manual value: point count 64·64^(n/100) below 192, 384, 1024.
  struct Case {
    int n;
    ResolutionSetting level;
  };
  const Case cases[] = {
      {0, ResolutionSetting::Low},        {26, ResolutionSetting::Low},
      {27, ResolutionSetting::Medium},    {43, ResolutionSetting::Medium},
      {44, ResolutionSetting::High},      {66, ResolutionSetting::High},
      {67, ResolutionSetting::VeryHigh},  {100, ResolutionSetting::VeryHigh},
      {255, ResolutionSetting::VeryHigh},
  };
  for (const Case& c : cases) {
    const std::string text = R"({"manual": )" + std::to_string(c.n) + "}";
    EXPECT_EQ(json::from_text<ResolutionSetting>(text), c.level) << text;
    EXPECT_EQ(json::from_text_tree<ResolutionSetting>(text), c.level) << text;
    EXPECT_EQ(resolution_from_manual(static_cast<std::uint8_t>(c.n)), c.level) << c.n;
  }

  struct Bad {
    std::string_view text;
    std::string_view message;
  };
  const Bad bad[] = {
      {R"("manual")", "invalid type: unit variant, expected newtype variant"},
      {R"({"manual": null})", "invalid type: unit variant, expected newtype variant"},
      {R"({"manual": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"manual": -1})", "invalid value: integer `-1`, expected u8"},
      {R"({"manual": 50.0})", "invalid type: floating point `50.0`, expected u8"},
      {R"({"manual": "50"})", "invalid type: string \"50\", expected u8"},
      {R"({"low": 1})", "invalid type: integer `1`, expected unit"},
      {"3", "invalid type: integer `3`, expected string or map"},
  };
  for (const Bad& b : bad) EXPECT_EQ(text_read_error<ResolutionSetting>(b.text), b.message) << b.text;
}

TEST(NodeEnums, RandomParamsRecord) {
  // A new node rolls 8 steps shared by all lasers.
  EXPECT_EQ(RandomParams{}, (RandomParams{8, true}));
  EXPECT_EQ(json::to_json_text(RandomParams{}), R"({"steps":8,"sync_across_lasers":true})");

  // A present record must name its steps; a missing sync flag is off.
  EXPECT_EQ(json::from_text<RandomParams>(R"({"steps": 4})"), (RandomParams{4, false}));
  EXPECT_EQ(json::from_text<RandomParams>(R"({"sync_across_lasers": true, "steps": 16, "extra": [1]})"),
            (RandomParams{16, true}));
  EXPECT_EQ(json::from_text<RandomParams>("[12, true]"), (RandomParams{12, true}));
  EXPECT_EQ(json::from_text<RandomParams>("[12]"), (RandomParams{12, false}));

  struct Bad {
    std::string_view text;
    std::string_view message;
  };
  const Bad bad[] = {
      {"[]", "invalid length 0, expected struct RandomParams with 2 elements"},
      {"{}", "missing field `steps`"},
      {R"({"sync_across_lasers": true})", "missing field `steps`"},
      {R"({"steps": 1, "steps": 2})", "duplicate field `steps`"},
      {R"({"steps": 300})", "invalid value: integer `300`, expected u8"},
      {R"({"steps": 3.0})", "invalid type: floating point `3.0`, expected u8"},
      {R"({"steps": 3, "sync_across_lasers": 1})", "invalid type: integer `1`, expected a boolean"},
      {"[1, true, 3]", "invalid length 3, expected 2 elements in sequence"},
  };
  for (const Bad& b : bad) EXPECT_EQ(text_read_error<RandomParams>(b.text), b.message) << b.text;

  // From a document tree a repeated key has already collapsed to its last value.
  EXPECT_EQ(json::from_text_tree<RandomParams>(R"({"steps": 1, "steps": 2})"), (RandomParams{2, false}));

  struct Steps {
    std::uint8_t steps;
    std::uint32_t effective;
  };
  for (const Steps& s : {Steps{0, 1}, Steps{1, 1}, Steps{64, 64}, Steps{65, 64}, Steps{255, 64}})
    EXPECT_EQ((RandomParams{s.steps, true}.effective_steps()), s.effective) << int(s.steps);
}

TEST(NodeEnums, LayerScope) {
  EXPECT_EQ(LayerScope::all(), LayerScope{});
  EXPECT_EQ(LayerScope::specific(3), LayerScope::specific(3));
  EXPECT_NE(LayerScope::specific(3), LayerScope::specific(4));
  EXPECT_NE(LayerScope::specific(0), LayerScope::all());
  EXPECT_EQ(to_string(LayerScope::all()), "All");
  EXPECT_EQ(to_string(LayerScope::specific(42)), "Specific(42)");
}

TEST(NodeEnums, OlderNamesReadAsTheCurrentOnes) {
  EXPECT_EQ(json::from_text<WaveformType>(R"("Line")"), WaveformType::Saw);
  EXPECT_EQ(json::from_text_tree<InputMode>(R"({"Synth": null})"), InputMode::Lissajous);
  EXPECT_EQ(json::to_json_text(*json::from_text<InputMode>(R"("Synth")")), R"("Lissajous")");
  EXPECT_EQ(json::to_json_text(*json::from_text<WaveformType>(R"("Line")")), R"("Saw")");
}

}  // namespace node_enums_test
