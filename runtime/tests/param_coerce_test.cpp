// Values written by parameter id: coercion by the id's form, colours, option
// indexes and the option lists.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "runtime/control/dispatch/choices.hpp"
#include "runtime/control/dispatch/coerce.hpp"

namespace param_coerce_test {

using namespace quorvexia::runtime;
namespace json = quorvexia::engine::json;

ParamId id(const char* text) { return *ParamId::parse(text); }
json::Value parsed(const char* text) { return *json::parse(text); }

TEST(ParamCoerce, ValuesByIdForm) {
  struct Case {
    const char* id;
    const char* json;
    ParamWriteValue value;
  };
  using namespace write_value;
  const Case cases[] = {
      {"clip:1/color/color_hue", "true", Number{1.0f}},
      {"clip:1/color/color_hue", "false", Number{0.0f}},
      {"clip:1/color/color_hue", "-3", Number{-3.0f}},
      {"clip:1/color/color_hue", "0.25", Number{0.25f}},
      {"project/bpm", "18446744073709551615", Number{1.8446744e19f}},
      {"clip:1/shape/kind", "\"Line\"", Number{15.0f}},
      {"clip:1/shape/kind", "\"Cube\"", Number{10.0f}},
      {"clip:1/x_oscillator/waveform", "\"Saw\"", Number{3.0f}},
      {"clip:1/x_oscillator/waveform", "2.5", Number{2.5f}},
      {"clip:1/file/playback_mode", "\"PlayOnceHold\"", Number{4.0f}},
      {"clip:1/text/content", "\"hello\\nworld\"", Text{"hello\nworld"}},
      {"clip:1/layer:2/name", "\"\"", Text{""}},
      {"clip:1/color/rgb", "\"#FFaa00\"", Color{{255, 170, 0}}},
      {"group:1/fx:strobe/color", "\"#FFaa00\"", Color{{255, 170, 0}}},
      {"group:1/fx:strobe/rate", "\"3\u00d7bpm\"", Number{7.0f}},
      {"group:1/fx:strobe/rate", "\"bpm/32\"", Number{0.0f}},
      {"group:1/fx:strobe/rate", "0.5", Number{0.5f}},
  };
  for (const auto& c : cases) {
    auto got = coerce_write(id(c.id), parsed(c.json));
    ASSERT_TRUE(got) << c.id << " " << c.json << ": " << got.error().message;
    EXPECT_EQ(*got, c.value) << c.id << " " << c.json;
  }
}

TEST(ParamCoerce, Refusals) {
  struct Case {
    const char* id;
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {"clip:1/color/color_hue", "\"3\"", "value must be a number or boolean"},
      {"clip:1/color/color_hue", "null", "value must be a number or boolean"},
      {"clip:1/color/color_hue", "[1]", "value must be a number or boolean"},
      {"project/fps", "{}", "value must be a number or boolean"},
      {"clip:1/color/color_hue", "1e39", "value is not a finite number"},
      {"clip:1/color/color_hue", "-1e300", "value is not a finite number"},
      {"clip:1/text/font", "3", "value must be a string"},
      {"clip:1/color/rgb", "16711680", "color value must be a string"},
      {"clip:1/color/rgb", "\"#ffaa0\"", "color must be a #rrggbb hex string"},
      {"group:1/fx:strobe/color", "\"#ffaa0\"", "color must be a #rrggbb hex string"},
      {"group:1/fx:strobe/color", "\"#ffaa0g\"", "color must be a #rrggbb hex string"},
      {"group:1/fx:strobe/color", "\"ffaa00\"",
       "unknown option \"ffaa00\"; expected one of [\"bpm/32\", \"bpm/16\", \"bpm/8\", \"bpm/4\", \"bpm/2\", "
       "\"bpm\", \"2\u00d7bpm\", \"3\u00d7bpm\", \"4\u00d7bpm\", \"6\u00d7bpm\", \"8\u00d7bpm\"]"},
      {"clip:1/x_oscillator/waveform", "\"sine\"",
       "unknown option \"sine\"; expected one of [\"Sine\", \"Triangle\", \"Square\", \"Saw\"]"},
      {"clip:1/dotter/reset_phasor", "1", "event parameters are fired via POST .../trigger, not PUT"},
      {"project/tap", "true", "event parameters are fired via POST .../trigger, not PUT"},
  };
  for (const auto& c : cases) {
    auto got = coerce_write(id(c.id), parsed(c.json));
    ASSERT_FALSE(got) << c.id << " " << c.json;
    EXPECT_EQ(got.error(), (ControlError{ErrorCode::BadRequest, c.message})) << c.id << " " << c.json;
  }
}

TEST(ParamCoerce, HexColours) {
  EXPECT_EQ(parse_hex_color("#FFaa00"), (std::array<std::uint8_t, 3>{255, 170, 0}));
  EXPECT_EQ(parse_hex_color("#000000"), (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_FALSE(parse_hex_color("#ffaa0"));
  EXPECT_FALSE(parse_hex_color("#ffaa000"));
  EXPECT_FALSE(parse_hex_color("ffaa00"));
  EXPECT_FALSE(parse_hex_color("#ffaa0 "));
  EXPECT_FALSE(parse_hex_color(""));
}

TEST(ParamCoerce, ChoiceIndexes) {
  struct Case {
    float value;
    std::uint64_t index;
  };
  const Case cases[] = {{2.5f, 3},
                        {2.4999f, 2},
                        {-0.0f, 0},
                        {0.0f, 0},
                        {1e-45f, 0},
                        {0.5f, 1},
                        {3e19f, 18446744073709551615ull}};
  for (const auto& c : cases) EXPECT_EQ(choice_index_from_value(c.value), c.index) << c.value;
  for (float bad :
       {-1.0f, -1e-45f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(choice_index_from_value(bad).error().message,
              "choice value must be a non-negative option index");
  }
}

TEST(ParamChoices, OptionListsAndShapeKindPositions) {
  using quorvexia::engine::clip::ShapeKind;
  EXPECT_EQ(choices::options(ChoiceParam::Waveform).size(), 4u);
  EXPECT_EQ(choices::options(ChoiceParam::PlaybackMode).size(), 5u);
  const auto kinds = choices::options(ChoiceParam::Kind);
  ASSERT_EQ(kinds.size(), 17u);
  EXPECT_EQ(kinds[15], "Line");
  EXPECT_EQ(kinds[10], "Cube");
  EXPECT_EQ(kinds[16], "SpectrumBars");
  for (std::uint64_t stored = 0; stored < 17; ++stored) {
    const auto kind = static_cast<ShapeKind>(stored);
    const auto position = choices::shape_kind_option(kind);
    const std::uint64_t expected = stored < 10 ? stored : stored == 10 ? 15 : stored == 16 ? 16 : stored - 1;
    EXPECT_EQ(position, expected) << stored;
    EXPECT_EQ(choices::shape_kind_at_option(position), kind);
  }
  EXPECT_FALSE(choices::shape_kind_at_option(17));
}

}  // namespace param_coerce_test
