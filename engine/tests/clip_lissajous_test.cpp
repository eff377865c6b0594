// The "lissajous" object of a simple layer's flat settings.
#include <gtest/gtest.h>

#include "engine/clip/lissajous.hpp"
#include "engine/tests/json_test_support.hpp"

namespace clip_lissajous_test {

namespace qc = quorvexia::engine::clip;
using namespace quorvexia::engine::test;

constexpr std::string_view kAxis = R"({"cycles":2,"phase_offset":90,"level":1,"waveform":"Sine"})";

std::string object(std::string_view members) { return "{" + std::string(members) + "}"; }

TEST(ClipLissajous, MissingMembers) {
  const std::string x = "\"x\":" + std::string(kAxis);
  const std::string y = "\"y\":" + std::string(kAxis);
  const std::string color = R"("color":{"Hsv":[120,1,1]})";
  const auto l = read_ok<qc::LissajousFlat>(object(x + "," + y + "," + color));
  EXPECT_EQ(l.z, qc::Oscillator{});
  EXPECT_EQ(l.z.level, 0.0f);
  EXPECT_EQ(l.color_fade_ends, 0.0f);
  EXPECT_EQ(l.resolution, qc::ResolutionSetting::High);
  EXPECT_EQ(l.x.cycles, 2.0f);
  EXPECT_EQ(l.color, qc::LayerColor::hsv(120, 1, 1));
  struct Row {
    std::string text;
    std::string error;
  };
  const Row rows[] = {
      {object(x + "," + color), "missing field `y`"},
      {object(y), "missing field `x`"},
      {object(x + "," + y), "missing field `color`"},
      // "X" is not "x": skipped, and "x" is then missing.
      {object("\"X\":" + std::string(kAxis) + "," + y + "," + color), "missing field `x`"},
      {object(x + ",\"y\":" + R"({"cycles":1,"phase_offset":0,"waveform":"Sine"})" + "," + color),
       "missing field `level`"},
      {"[]", "invalid length 0, expected struct LissajousFlat with 6 elements"},
      {"[" + std::string(kAxis) + "," + std::string(kAxis) + "]",
       "invalid length 3, expected struct LissajousFlat with 6 elements"},
      {object(x + ",\"y\":null," + color), "invalid type: unit value, expected struct Oscillator"},
      {object(x + "," + y + "," + color + R"(,"resolution":"VeryHigh")"),
       "unknown variant `VeryHigh`, expected one of `auto`, `manual`, `low`, `medium`, `high`, `very_high`"},
  };
  for (const Row& r : rows) EXPECT_EQ(tree_outcome<qc::LissajousFlat>(r.text), "!" + r.error) << r.text;
  // The array form: x, y, z, color and the defaulted rest.
  const auto arr = read_ok<qc::LissajousFlat>("[" + std::string(kAxis) + "," + std::string(kAxis) + "," +
                                              std::string(kAxis) + R"(,{"Hsl":[0,1,0.5]})" + "]");
  EXPECT_EQ(arr.z.cycles, 2.0f);
  EXPECT_EQ(arr.resolution, qc::ResolutionSetting::High);
}

TEST(ClipLissajous, WrittenWithAllSixKeysSorted) {
  qc::LissajousFlat l;
  l.color_fade_ends = 1.0f;
  const std::string text = tree_text(l);
  std::vector<std::string> keys;
  const auto tree = quorvexia::engine::json::to_json_tree(l);
  for (const auto& m : *tree.object()) keys.push_back(m.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"color", "color_fade_ends", "resolution", "x", "y", "z"}));
  EXPECT_EQ(read_ok<qc::LissajousFlat>(text), l);
}

}  // namespace clip_lissajous_test
