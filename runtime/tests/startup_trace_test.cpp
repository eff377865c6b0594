// The start-up trace switch. The printed lines are checked on the program
// itself (app tests), where the process-wide trace starts fresh.

#include <gtest/gtest.h>

#include "runtime/startup/startup_trace.hpp"

namespace startup_trace_test {

using namespace quorvexia::runtime;

TEST(StartupTrace, VariableValues) {
  EXPECT_FALSE(startup_trace::enabled_by(nullptr));
  EXPECT_FALSE(startup_trace::enabled_by(""));
  EXPECT_FALSE(startup_trace::enabled_by("0"));
  EXPECT_TRUE(startup_trace::enabled_by("1"));
  EXPECT_TRUE(startup_trace::enabled_by("yes"));
  EXPECT_TRUE(startup_trace::enabled_by("00"));
}

TEST(StartupTrace, MarksBeforeInitPrintNothing) {
  ::setenv("QUORVEXIA_STARTUP_TRACE", "1", 1);
  ::testing::internal::CaptureStderr();
  startup_trace::mark("early");
  startup_trace::mark_first_frame();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ::unsetenv("QUORVEXIA_STARTUP_TRACE");
}

TEST(StartupTraceDeathTest, LinesAddUpAndFirstFrameIsMarkedOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::setenv("QUORVEXIA_STARTUP_TRACE", "1", 1);
  EXPECT_EXIT(
      {
        startup_trace::init();
        startup_trace::mark("config_load");
        for (int i = 0; i < 3; ++i) startup_trace::mark_first_frame();
        std::fflush(stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^\\[startup\\] phase=pre_main elapsed_ms=0\\.0 dur_ms=0\\.0\n"
      "\\[startup\\] phase=config_load elapsed_ms=[0-9]+\\.[0-9] dur_ms=[0-9]+\\.[0-9]\n"
      "\\[startup\\] phase=first_frame elapsed_ms=[0-9]+\\.[0-9] dur_ms=[0-9]+\\.[0-9]\n$");
  ::unsetenv("QUORVEXIA_STARTUP_TRACE");
}

}  // namespace startup_trace_test
