#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/record.hpp"
#include "engine/show/beam_view.hpp"

namespace qj = quorvexia::engine::json;
using quorvexia::engine::BeamViewConfig;
using quorvexia::engine::MaxColumns;

namespace types_beam_view_test {

constexpr std::string_view kDefaultText =
    R"({"azimuth":0.3,"elevation":0.3,"distance":10.0,"center_x":0.0,"center_y":1.5,"center_z":5.0,)"
    R"("room_width":8.0,"room_height":8.0,"room_depth":10.0,"glow_intensity":1.5,"radius_near":0.0015,)"
    R"("haze_density":0.08,"show_wall":true,"show_human":false})";

TEST(BeamViewConfig, DefaultsAndTheDefaultTest) {
  const BeamViewConfig d;
  EXPECT_TRUE(d.is_default());
  EXPECT_EQ(d.azimuth, 0.3f);
  EXPECT_EQ(d.radius_near, 0.0015f);
  EXPECT_EQ(d.haze_density, 0.08f);
  EXPECT_EQ(qj::to_json_text(d), kDefaultText);

  auto empty = qj::from_text_tree<BeamViewConfig>("{}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->is_default());

  BeamViewConfig human;
  human.show_human = true;
  EXPECT_FALSE(human.is_default());
  std::string want(kDefaultText);
  want.replace(want.find("\"show_human\":false"), 18, "\"show_human\":true");
  EXPECT_EQ(qj::to_json_text(human), want);

  BeamViewConfig nan;
  nan.glow_intensity = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(nan.is_default());
  BeamViewConfig walls;
  walls.show_wall = false;
  EXPECT_FALSE(walls.is_default());
  BeamViewConfig moved;
  moved.center_z = std::nextafter(5.0f, 6.0f);
  EXPECT_FALSE(moved.is_default());
}

TEST(BeamViewConfig, ReadsObjectsAndArrays) {
  auto r =
      qj::from_text_tree<BeamViewConfig>(R"({"azimuth":1,"haze_density":0.5,"show_human":true,"other":[1]})");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->azimuth, 1.0f);
  EXPECT_EQ(r->haze_density, 0.5f);
  EXPECT_TRUE(r->show_human);
  EXPECT_EQ(r->distance, 10.0f);

  auto arr = qj::from_text_tree<BeamViewConfig>("[0.5, 0.25]");
  ASSERT_TRUE(arr) << arr.error().message;
  EXPECT_EQ(arr->elevation, 0.25f);
  EXPECT_EQ(arr->room_depth, 10.0f);

  BeamViewConfig c;
  c.azimuth = -1.25f;
  c.room_height = 3.0f;
  c.show_wall = false;
  auto back = qj::from_text_tree<BeamViewConfig>(qj::to_json_text(c));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, c);

  auto absent = qj::from_text_tree<std::optional<BeamViewConfig>>("null");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);
  EXPECT_EQ(qj::to_json_text(std::optional<BeamViewConfig>{}), "null");

  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const Case bad[] = {
      {"[0,0,0,0,0,0,0,0,0,0,0,0,true,false,1]", "invalid length 15, expected fewer elements in array"},
      {R"({"azimuth":"x"})", "invalid type: string \"x\", expected f32"},
      {R"({"show_wall":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"distance":null})", "invalid type: unit value, expected f32"},
      {"true", "invalid type: boolean `true`, expected struct BeamViewConfig"},
  };
  for (const Case& c : bad) {
    auto e = qj::from_text_tree<BeamViewConfig>(c.text);
    ASSERT_FALSE(e) << c.text;
    EXPECT_EQ(e.error().message, c.message) << c.text;
  }
  auto dup = qj::from_text<BeamViewConfig>(R"({"distance":1,"distance":2})");
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().message, "duplicate field `distance`");
}

TEST(MaxColumns, CountAndLabel) {
  struct Case {
    MaxColumns value;
    std::optional<std::uint64_t> count;
    std::string_view label;
  };
  const std::uint64_t big = std::numeric_limits<std::uint64_t>::max();
  const Case cases[] = {
      {MaxColumns::limit(0), 2, "Custom"},
      {MaxColumns::limit(1), 2, "Custom"},
      {MaxColumns::limit(2), 2, "Custom"},
      {MaxColumns::limit(3), 3, "Custom"},
      {MaxColumns::limit(8), 8, "8"},
      {MaxColumns::limit(12), 12, "12"},
      {MaxColumns::limit(16), 16, "16"},
      {MaxColumns::limit(20), 20, "20"},
      {MaxColumns::limit(24), 24, "24"},
      {MaxColumns::limit(28), 28, "Custom"},
      {MaxColumns::limit(32), 32, "32"},
      {MaxColumns::limit(40), 40, "Custom"},
      {MaxColumns::limit(MaxColumns::kMaxColumns), MaxColumns::kMaxColumns, "Custom"},
      // A stored count beyond any usable grid is held at the cap.
      {MaxColumns::limit(MaxColumns::kMaxColumns + 1), MaxColumns::kMaxColumns, "Custom"},
      {MaxColumns::limit(big), MaxColumns::kMaxColumns, "Custom"},
      {MaxColumns::unlimited(), std::nullopt, "Unlimited"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.to_option(), c.count) << c.label;
    EXPECT_EQ(c.value.label(), c.label);
  }
  EXPECT_EQ(MaxColumns::kMaxColumns, 256u);
  EXPECT_EQ(MaxColumns{}, MaxColumns::limit(16));
  EXPECT_TRUE(MaxColumns{}.is_default());
  EXPECT_FALSE(MaxColumns::limit(15).is_default());
  EXPECT_FALSE(MaxColumns::unlimited().is_default());
}

TEST(MaxColumns, JsonForms) {
  struct Good {
    std::string_view text;
    MaxColumns value;
    std::string_view written;
  };
  const Good good[] = {
      {R"("Unlimited")", MaxColumns::unlimited(), R"("Unlimited")"},
      {R"({"Unlimited":null})", MaxColumns::unlimited(), R"("Unlimited")"},
      {R"({"Limit":12})", MaxColumns::limit(12), R"({"Limit":12})"},
      // the stored count is kept as read, however large
      {R"({"Limit":18446744073709551615})", MaxColumns::limit(18446744073709551615ull),
       R"({"Limit":18446744073709551615})"},
  };
  for (const Good& g : good) {
    auto r = qj::from_text_tree<MaxColumns>(g.text);
    ASSERT_TRUE(r) << g.text << ": " << r.error().message;
    EXPECT_EQ(*r, g.value) << g.text;
    EXPECT_EQ(qj::to_json_text(*r), g.written);
    EXPECT_EQ(qj::to_text(qj::to_json_tree(*r)), g.written);
  }
  struct Bad {
    std::string_view text;
    std::string_view message;
  };
  const Bad bad[] = {
      {R"("Limit")", "invalid type: unit variant, expected newtype variant"},
      {R"({"Limit":-4})", "invalid value: integer `-4`, expected u64"},
      {R"({"Limit":2.5})", "invalid type: floating point `2.5`, expected u64"},
      {R"({"Limit":null})", "invalid type: unit value, expected u64"},
      {R"("unlimited")", "unknown variant `unlimited`, expected `Limit` or `Unlimited`"},
      {R"({"Unlimited":3})", "invalid type: integer `3`, expected unit"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {"16", "invalid type: integer `16`, expected string or map"},
  };
  for (const Bad& b : bad) {
    auto r = qj::from_text_tree<MaxColumns>(b.text);
    ASSERT_FALSE(r) << b.text;
    EXPECT_EQ(r.error().message, b.message) << b.text;
  }
}

}  // namespace types_beam_view_test
