// The internal assertion: in the test build a failure stops the program
// naming the condition, the reason and the place; where assertions are off
// the condition is not even evaluated.
#include "engine/util/assert.hpp"

#include <gtest/gtest.h>

namespace util_assert_test {

int evaluations = 0;

bool counted(bool value) {
  ++evaluations;
  return value;
}

TEST(UtilAssert, AHoldingConditionLetsTheProgramGoOn) {
  evaluations = 0;
  QUORVEXIA_ASSERT(counted(true), "holds");
  QUORVEXIA_ASSERT(counted(true));
#if defined(QUORVEXIA_ASSERTIONS)
  EXPECT_EQ(evaluations, 2);
#else
  EXPECT_EQ(evaluations, 0);
#endif
}

#if defined(QUORVEXIA_ASSERTIONS)
TEST(UtilAssertDeathTest, AFailureNamesConditionReasonAndPlace) {
  const int two = 2;
  EXPECT_DEATH(QUORVEXIA_ASSERT(two + 1 == 4, "arithmetic"),
               "assertion failed: two \\+ 1 == 4 \\(arithmetic\\) at .*util_assert_test\\.cpp:[0-9]+");
  EXPECT_DEATH(QUORVEXIA_ASSERT(two == 3), "assertion failed: two == 3 at .*util_assert_test\\.cpp:[0-9]+");
}
#else
TEST(UtilAssert, AFailingConditionIsNotEvaluated) {
  evaluations = 0;
  QUORVEXIA_ASSERT(counted(false), "never checked");
  EXPECT_EQ(evaluations, 0);
}
#endif

}  // namespace util_assert_test
