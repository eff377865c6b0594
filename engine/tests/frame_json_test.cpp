#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "engine/frame/easing.hpp"
#include "engine/frame/frame.hpp"
#include "engine/frame/homography.hpp"
#include "engine/json/record.hpp"
#include "json_test_support.hpp"

namespace quorvexia::engine {
namespace frame_json_test {

namespace qj = json;

DarkRunSplitting on(std::uint64_t min_run) { return DarkRunSplitting{DarkRunSplitting::On{min_run}}; }
const DarkRunSplitting kOff{};

using quorvexia::engine::test::error_text;

TEST(DarkRunSplittingJson, Reading) {
  struct Case {
    const char* text;
    DarkRunSplitting expected;
  };
  const std::vector<Case> ok{
      {R"({"mode":"On"})", on(8)},
      {R"({"mode":"On","min_run":0})", on(0)},
      {R"({"min_run":3,"extra":[1,2],"mode":"On"})", on(3)},
      {R"({"mode":"Off","min_run":3})", kOff},
      {R"({"mode":"Off","min_run":-3})", kOff},
      {R"({"mode":"On","min_run":18446744073709551615})", on(18446744073709551615ull)},
  };
  for (const Case& c : ok) {
    for (const auto& r :
         {qj::from_text<DarkRunSplitting>(c.text), qj::from_text_tree<DarkRunSplitting>(c.text)}) {
      ASSERT_TRUE(r) << c.text << ": " << r.error().message;
      EXPECT_EQ(*r, c.expected) << c.text;
    }
  }
  EXPECT_EQ(DarkRunSplitting{}, kOff);
}

TEST(DarkRunSplittingJson, ReadingErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases{
      {R"({"min_run":3})", "missing field `mode`"},
      {R"({"mode":"Auto"})", "unknown variant `Auto`, expected `Off` or `On`"},
      {R"({"mode":"on"})", "unknown variant `on`, expected `Off` or `On`"},
      {R"({"mode":5})", "invalid type: integer `5`, expected variant identifier"},
      {R"({"mode":"On","min_run":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"mode":"On","min_run":2.5})", "invalid type: floating point `2.5`, expected u64"},
      {R"({"mode":"On","min_run":"8"})", "invalid type: string \"8\", expected u64"},
      {R"({"mode":"On","min_run":null})", "invalid type: unit value, expected u64"},
      {R"("On")", "invalid type: string \"On\", expected internally tagged enum DarkRunSplitting"},
      {R"(["On",3])", "invalid type: sequence, expected internally tagged enum DarkRunSplitting"},
      {"null", "invalid type: unit value, expected internally tagged enum DarkRunSplitting"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_text(qj::from_text<DarkRunSplitting>(c.text)), c.message) << c.text;
    EXPECT_EQ(error_text(qj::from_text_tree<DarkRunSplitting>(c.text)), c.message) << c.text;
  }
  // Repeated keys reach the reader only from text; a tree keeps the last one.
  EXPECT_EQ(error_text(qj::from_text<DarkRunSplitting>(R"({"mode":"On","min_run":1,"min_run":2})")),
            "duplicate field `min_run`");
  EXPECT_EQ(error_text(qj::from_text<DarkRunSplitting>(R"({"mode":"On","mode":"Off"})")),
            "duplicate field `mode`");
  EXPECT_EQ(qj::from_text_tree<DarkRunSplitting>(R"({"mode":"On","min_run":1,"min_run":2})"), on(2));

  const auto located = qj::from_text<DarkRunSplitting>(R"({"mode":"On","min_run":-1})");
  ASSERT_FALSE(located);
  EXPECT_EQ(located.error().path, "min_run");
  EXPECT_NE(located.error().with_position(R"({"mode":"On","min_run":-1})").find(" at line 1 column"),
            std::string::npos);
}

TEST(DarkRunSplittingJson, UnknownKeysAreReported) {
  std::vector<std::string> unknown;
  const auto r = qj::from_text<DarkRunSplitting>(
      R"({"extra":1,"mode":"On","min_run":4})",
      [&](std::string_view, std::string_view key) { unknown.emplace_back(key); });
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, on(4));
  EXPECT_EQ(unknown, (std::vector<std::string>{"extra"}));
}

TEST(DarkRunSplittingJson, Writing) {
  EXPECT_EQ(qj::to_json_text(on(8)), R"({"mode":"On","min_run":8})");
  EXPECT_EQ(qj::to_json_text(kOff), R"({"mode":"Off"})");
  EXPECT_EQ(qj::to_text(qj::to_json_tree(on(8))), R"({"min_run":8,"mode":"On"})");
  EXPECT_EQ(qj::to_text(qj::to_json_tree(kOff)), R"({"mode":"Off"})");
  for (const DarkRunSplitting& d : {kOff, on(0), on(3), on(8)}) {
    EXPECT_EQ(qj::from_text<DarkRunSplitting>(qj::to_json_text(d)), d);
    EXPECT_EQ(qj::from_tree<DarkRunSplitting>(qj::to_json_tree(d)), d);
  }
}

LaserCorners unit_square() { return LaserCorners{{0, 0}, {1, 0}, {0, 1}, {1, 1}}; }

TEST(LaserCornersJson, Reading) {
  std::vector<std::string> unknown;
  const auto r = qj::from_text_tree<LaserCorners>(
      R"({"top_left":[0,0],"top_right":[1,0],"bottom_left":[0,1],"bottom_right":[1,1],"note":1})",
      [&](std::string_view, std::string_view key) { unknown.emplace_back(key); });
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(*r, unit_square());
  EXPECT_EQ(unknown, (std::vector<std::string>{"note"}));

  EXPECT_EQ(qj::from_text_tree<LaserCorners>("[[0,0],[1,0],[0,1],[1,1]]"), unit_square());
  EXPECT_EQ(
      qj::from_text_tree<LaserCorners>(
          R"({"bottom_right":[0.65,0.65],"top_left":[0.35,0.35],"bottom_left":[0.35,0.65],"top_right":[0.65,0.35]})"),
      LaserCorners{});
}

TEST(LaserCornersJson, ReadingErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases{
      {R"({"top_left":[0,0],"top_right":[1,0],"bottom_left":[0,1]})", "missing field `bottom_right`"},
      {R"({"bottom_right":[1,1]})", "missing field `top_left`"},
      {R"({"top_left":[0.5],"top_right":[1,0],"bottom_left":[0,1],"bottom_right":[1,1]})",
       "invalid length 1, expected an array of length 2"},
      {R"({"top_left":[0.5,0.5,0.5],"top_right":[1,0],"bottom_left":[0,1],"bottom_right":[1,1]})",
       "invalid length 3, expected fewer elements in array"},
      {R"({"top_left":{"x":0},"top_right":[1,0],"bottom_left":[0,1],"bottom_right":[1,1]})",
       "invalid type: map, expected an array of length 2"},
      {R"({"top_left":[null,0],"top_right":[1,0],"bottom_left":[0,1],"bottom_right":[1,1]})",
       "invalid type: unit value, expected f32"},
      {R"({"top_left":["0",0],"top_right":[1,0],"bottom_left":[0,1],"bottom_right":[1,1]})",
       "invalid type: string \"0\", expected f32"},
      {"5", "invalid type: integer `5`, expected struct LaserCorners"},
      {"[[0,0],[1,0],[0,1]]", "invalid length 3, expected struct LaserCorners with 4 elements"},
      {"[[0,0],[1,0],[0,1],[1,1],[2,2]]", "invalid length 5, expected fewer elements in array"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_text(qj::from_text_tree<LaserCorners>(c.text)), c.message) << c.text;
  }
  EXPECT_EQ(
      error_text(qj::from_text<LaserCorners>(
          R"({"top_left":[0,0],"top_left":[0,0],"top_right":[1,0],"bottom_left":[0,1],"bottom_right":[1,1]})")),
      "duplicate field `top_left`");
}

TEST(LaserCornersJson, Writing) {
  const LaserCorners d;
  EXPECT_EQ(
      qj::to_json_text(d),
      R"({"top_left":[0.35,0.35],"top_right":[0.65,0.35],"bottom_left":[0.35,0.65],"bottom_right":[0.65,0.65]})");
  const std::string tree = qj::to_text(qj::to_json_tree(unit_square()));
  EXPECT_EQ(
      tree,
      R"({"bottom_left":[0.0,1.0],"bottom_right":[1.0,1.0],"top_left":[0.0,0.0],"top_right":[1.0,0.0]})");
  EXPECT_EQ(qj::from_tree<LaserCorners>(qj::to_json_tree(d)), d);
  EXPECT_EQ(qj::from_text_tree<LaserCorners>(qj::to_json_text(d)), d);

  // A non-finite coordinate is written as null and does not read back.
  LaserCorners broken = unit_square();
  broken.top_right[1] = std::numeric_limits<float>::quiet_NaN();
  const std::string text = qj::to_json_text(broken);
  EXPECT_EQ(
      text,
      R"({"top_left":[0.0,0.0],"top_right":[1.0,null],"bottom_left":[0.0,1.0],"bottom_right":[1.0,1.0]})");
  const auto back = qj::from_text_tree<LaserCorners>(text);
  EXPECT_EQ(error_text(back), "invalid type: unit value, expected f32");
  EXPECT_EQ(back.error().path, "top_right[1]");
}

TEST(CurveTypeJson, NamesAndErrors) {
  for (std::size_t k = 0; k < kCurveTypeNames.size(); ++k) {
    const auto kind = static_cast<CurveType>(k);
    const std::string text = qj::to_json_text(kind);
    EXPECT_EQ(text, "\"" + std::string(kCurveTypeNames[k]) + "\"");
    EXPECT_EQ(qj::from_text_tree<CurveType>(text), kind);
  }
  EXPECT_EQ(qj::from_text_tree<CurveType>(R"({"Hold":null})"), CurveType::Hold);
  EXPECT_EQ(error_text(qj::from_text_tree<CurveType>(R"("Smooth")")),
            "unknown variant `Smooth`, expected one of `Linear`, `SineIn`, `SineOut`, `SineInOut`, `Hold`, "
            "`ExponentialIn`, `ExponentialOut`, `BounceIn`, `BounceOut`");
}

}  // namespace frame_json_test
}  // namespace quorvexia::engine
