#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/frame/color.hpp"

namespace quorvexia::engine {
namespace frame_color_test {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

struct ColourCase {
  float h, s, l_or_v;
  Rgb8 expected;
};

TEST(ColourConversion, HslToRgb) {
  const std::vector<ColourCase> cases{
      {0, 1, 0.5f, {255, 0, 0}},
      {120, 1, 0.5f, {0, 255, 0}},
      {240, 1, 0.5f, {0, 0, 255}},
      {30, 1, 0.5f, {255, 128, 0}},  // 127.5 rounds away from zero
      {0, 0, 0.5f, {128, 128, 128}},
      {77, 0, 0.5f, {128, 128, 128}},
      {500, 1e-8f, 0.5f, {128, 128, 128}},  // below epsilon: grey
      {480, 1, 0.5f, {0, 255, 0}},          // one wrap down
      {-120, 1, 0.5f, {0, 0, 255}},         // one wrap up
      {0, 0, 1.5f, {255, 255, 255}},
      {0, 0, -0.3f, {0, 0, 0}},
      {0, 0, kNan, {0, 0, 0}},
      {0, 1, 0.25f, {128, 0, 0}},
  };
  for (const ColourCase& c : cases) {
    EXPECT_EQ(hsl_to_rgb(c.h, c.s, c.l_or_v), c.expected) << c.h << " " << c.s << " " << c.l_or_v;
  }
}

TEST(ColourConversion, HsvToRgb) {
  const std::vector<ColourCase> cases{
      {0, 1, 1, {255, 0, 0}},     {360, 1, 1, {255, 0, 0}},  // sector 6 wraps to 0
      {-60, 1, 1, {255, 0, 255}},                            // sector -1 becomes 5
      {120, 1, 1, {0, 255, 0}},   {240, 1, 1, {0, 0, 255}},        {600, 1, 1, {0, 0, 255}},
      {30, 1, 1, {255, 128, 0}},  {200, 0, 0.5f, {128, 128, 128}}, {0, 0, 2, {255, 255, 255}},
      {0, 0, -1, {0, 0, 0}},      {kNan, 1, 1, {255, 0, 0}},  // sector 0, NaN channel gives 0
  };
  for (const ColourCase& c : cases) {
    EXPECT_EQ(hsv_to_rgb(c.h, c.s, c.l_or_v), c.expected) << c.h << " " << c.s << " " << c.l_or_v;
  }
}

TEST(Easing, ClampsInputAndHitsEndPoints) {
  for (std::size_t k = 0; k < kCurveTypeNames.size(); ++k) {
    const auto kind = static_cast<CurveType>(k);
    EXPECT_EQ(apply_easing(kind, -0.5f), apply_easing(kind, 0.0f)) << kCurveTypeNames[k];
    EXPECT_EQ(apply_easing(kind, 2.0f), apply_easing(kind, 1.0f)) << kCurveTypeNames[k];
    EXPECT_NEAR(apply_easing(kind, 0.0f), 0.0f, 1e-7f) << kCurveTypeNames[k];
    EXPECT_NEAR(apply_easing(kind, 1.0f), 1.0f, 1e-7f) << kCurveTypeNames[k];
  }
}

TEST(Easing, ExactValues) {
  EXPECT_EQ(apply_easing(CurveType::Hold, 0.99f), 0.0f);
  EXPECT_EQ(apply_easing(CurveType::Hold, 0.995f), 1.0f);
  EXPECT_EQ(apply_easing(CurveType::Hold, kNan), 0.0f);
  EXPECT_EQ(apply_easing(CurveType::ExponentialIn, 0.0f), 0.0f);
  EXPECT_EQ(apply_easing(CurveType::ExponentialIn, 1.0f), 1.0f);
  EXPECT_EQ(apply_easing(CurveType::ExponentialOut, 1.0f), 1.0f);
  EXPECT_EQ(apply_easing(CurveType::BounceOut, 1.0f), 1.0f);
  EXPECT_EQ(apply_easing(CurveType::BounceIn, 0.0f), 0.0f);
  EXPECT_EQ(apply_easing(CurveType::Linear, 0.3f), 0.3f);
  EXPECT_TRUE(std::isnan(apply_easing(CurveType::Linear, kNan)));
  EXPECT_TRUE(std::isnan(apply_easing(CurveType::ExponentialIn, kNan)));
}

TEST(Easing, CurveShapes) {
  EXPECT_FLOAT_EQ(apply_easing(CurveType::SineOut, 0.5f), 0.70710677f);
  EXPECT_FLOAT_EQ(apply_easing(CurveType::SineIn, 0.5f), 1.0f - 0.70710677f);
  EXPECT_FLOAT_EQ(apply_easing(CurveType::SineInOut, 0.25f), 0.14644662f);
  EXPECT_FLOAT_EQ(apply_easing(CurveType::ExponentialIn, 0.5f), 0.03125f);
  EXPECT_FLOAT_EQ(apply_easing(CurveType::ExponentialOut, 0.5f), 0.96875f);
  // Bounce pieces, each ending where the next starts.
  EXPECT_FLOAT_EQ(apply_easing(CurveType::BounceOut, 0.2f), 7.5625f * 0.04f);
  EXPECT_FLOAT_EQ(apply_easing(CurveType::BounceOut, 0.5f), 0.765625f);
  EXPECT_FLOAT_EQ(apply_easing(CurveType::BounceOut, 0.8181818f), 0.9375f);
  EXPECT_FLOAT_EQ(apply_easing(CurveType::BounceOut, 0.95454544f), 0.984375f);
  for (float edge : {0.36363637f, 0.72727275f, 0.90909094f}) {
    const float below = std::nextafter(edge, 0.0f);
    EXPECT_NEAR(apply_easing(CurveType::BounceOut, below), apply_easing(CurveType::BounceOut, edge), 1e-5f);
  }
  EXPECT_FLOAT_EQ(apply_easing(CurveType::BounceIn, 0.5f), 1.0f - 0.765625f);
}

TEST(CurveTypeNames, RoundTrip) {
  for (std::size_t k = 0; k < kCurveTypeNames.size(); ++k) {
    const auto kind = static_cast<CurveType>(k);
    EXPECT_EQ(curve_type_from_name(curve_type_name(kind)), kind);
  }
  EXPECT_EQ(curve_type_name(CurveType::BounceOut), "BounceOut");
  EXPECT_EQ(curve_type_from_name("linear"), std::nullopt);
}

}  // namespace frame_color_test
}  // namespace quorvexia::engine
