// Tests of macro link values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/macros/macro_values.hpp"

namespace clip_macro_values_test {

using quorvexia::engine::clip::macro_inverse_lerp;

TEST(MacroInverseLerp, FractionsOfARange) {
  EXPECT_EQ(macro_inverse_lerp(3.0f, 3.0f, 9.0f), 0.5f);
  EXPECT_FLOAT_EQ(macro_inverse_lerp(0.0f, 10.0f, 2.5f), 0.25f);
  EXPECT_EQ(macro_inverse_lerp(0.0f, 10.0f, -4.0f), 0.0f);
  EXPECT_EQ(macro_inverse_lerp(0.0f, 10.0f, 12.0f), 1.0f);
  EXPECT_FLOAT_EQ(macro_inverse_lerp(10.0f, 0.0f, 2.5f), 0.75f);
  EXPECT_TRUE(std::isnan(macro_inverse_lerp(0.0f, 10.0f, std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace clip_macro_values_test
