// The vectorizer's settings record and picture layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/tests/json_test_support.hpp"
#include "engine/vectorizer/types.hpp"

namespace vectorizer_types_test {

namespace qv = quorvexia::engine::vectorizer;
using namespace quorvexia::engine::test;

TEST(VectorizerParams, DefaultsAndWrittenForm) {
  const auto p = read_ok<qv::VectorizationParams>("{}");
  EXPECT_EQ(p.aspect_ratio, qv::AspectRatio::Contain);
  EXPECT_EQ(p.threshold, 50.0f);
  EXPECT_FALSE(p.gamma.has_value());
  EXPECT_EQ(p.denoise, 1);
  EXPECT_EQ(p.smooth_iterations, 1);
  EXPECT_EQ(p.color_smoothing, 1);
  EXPECT_EQ(p.min_path_points, 3u);
  EXPECT_EQ(p, qv::VectorizationParams{});
  EXPECT_EQ(tree_text(p), R"({"aspect_ratio":"Contain","color_smoothing":1,"denoise":1,"gamma":null,)"
                          R"("min_path_points":3,"smooth_iterations":1,"threshold":50.0})");
  const auto g = read_ok<qv::VectorizationParams>(R"({"gamma":2.2})");
  EXPECT_EQ(g.gamma, 2.2f);
  EXPECT_EQ(g.threshold, 50.0f);
  EXPECT_NE(tree_text(g).find(R"("gamma":2.200000047683716)"), std::string::npos);
}

TEST(VectorizerParams, ReadingRules) {
  constexpr std::string_view kDefault =
      R"({"aspect_ratio":"Contain","threshold":50.0,"gamma":null,"denoise":1,"smooth_iterations":1,)"
      R"("color_smoothing":1,"min_path_points":3})";
  const JsonCase cases[] = {
      {R"({"mode":"fast"})", kDefault},
      {R"({"aspect_ratio":{"Contain":null}})", kDefault},
      {R"({"aspect_ratio":"contain"})", "!unknown variant `contain`, expected `Stretch` or `Contain`"},
      {R"({"aspect_ratio":{}})", "!invalid value: map, expected map with a single key"},
      {R"({"aspect_ratio":true})", "!invalid type: boolean `true`, expected string or map"},
      // Buffered content may name the aspect ratio by its index.
      {R"({"aspect_ratio":0})", "!invalid type: integer `0`, expected string or map",
       R"({"aspect_ratio":"Stretch","threshold":50.0,"gamma":null,"denoise":1,"smooth_iterations":1,)"
       R"("color_smoothing":1,"min_path_points":3})"},
      {R"({"aspect_ratio":2})", "!invalid type: integer `2`, expected string or map",
       "!invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {R"({"denoise":256})", "!invalid value: integer `256`, expected u8"},
      {R"({"denoise":7})", R"({"aspect_ratio":"Contain","threshold":50.0,"gamma":null,"denoise":7,)"
                           R"("smooth_iterations":1,"color_smoothing":1,"min_path_points":3})"},
      {R"({"min_path_points":-1})", "!invalid value: integer `-1`, expected u64"},
      {R"({"threshold":1,"threshold":2})",
       R"({"aspect_ratio":"Contain","threshold":2.0,"gamma":null,)"
       R"("denoise":1,"smooth_iterations":1,"color_smoothing":1,"min_path_points":3})",
       "!duplicate field `threshold`"},
      {R"(["Stretch",10])", R"({"aspect_ratio":"Stretch","threshold":10.0,"gamma":null,"denoise":1,)"
                            R"("smooth_iterations":1,"color_smoothing":1,"min_path_points":3})"},
      {R"(["Stretch",10,null,1,1,1,3,9])", "!invalid length 8, expected fewer elements in array",
       "!invalid length 8, expected 7 elements in sequence"},
      {R"("x")", "!invalid type: string \"x\", expected struct VectorizationParams"},
  };
  run_json_cases<qv::VectorizationParams>(cases);
}

TEST(VectorizerParams, UnknownKeysAreReportedByTheTrackedReader) {
  std::vector<std::string> keys;
  auto r = quorvexia::engine::json::from_text_tree<qv::VectorizationParams>(
      R"({"mode":1,"threshold":3})", [&](std::string_view, std::string_view key) { keys.emplace_back(key); });
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->threshold, 3.0f);
  EXPECT_EQ(keys, std::vector<std::string>{"mode"});
}

TEST(VectorizerParams, NaNNeverEquals) {
  qv::VectorizationParams a;
  a.threshold = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(a, a);
  qv::VectorizationParams b;
  b.gamma = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(b, b);
}

TEST(VectorizerPixelFormat, NamesAndSizes) {
  using F = qv::PixelFormat;
  EXPECT_EQ(qv::name(F::Uyva), "Uyva");
  EXPECT_EQ(qv::bytes_per_pixel(F::Rgba), 4u);
  EXPECT_EQ(qv::bytes_per_pixel(F::Bgra), 4u);
  EXPECT_EQ(qv::bytes_per_pixel(F::Uyvy), 2u);
  EXPECT_EQ(qv::bytes_per_pixel(F::Uyva), 3u);
}

}  // namespace vectorizer_types_test
