// The telemetry that sends nothing, the lifecycle log and backtraces.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "telemetry/analytics.hpp"
#include "telemetry/lifecycle_log.hpp"
#include "telemetry/telemetry.hpp"
#include "telemetry/tests/recording_telemetry.hpp"

namespace telemetry_test {

using namespace quorvexia::telemetry;
using quorvexia::engine::log::Level;

TEST(LifecycleLog, FormatsAndKeepsTheLast500Lines) {
  EXPECT_EQ(LifecycleLog::format(Level::Warn, "quorvexia", "hello"), "[WARN] quorvexia: hello");
  LifecycleLog log;
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 502; ++i) log.write(Level::Info, "t", std::to_string(i));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(err.starts_with("[INFO] t: 0\n[INFO] t: 1\n"));
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 500u);
  EXPECT_EQ(lines.front(), "[INFO] t: 2");
  EXPECT_EQ(lines.back(), "[INFO] t: 501");
  std::string joined = "[INFO] t: 2";
  for (int i = 3; i < 502; ++i) joined += "\n[INFO] t: " + std::to_string(i);
  EXPECT_EQ(log.snapshot(), joined);
  EXPECT_EQ(LifecycleLog().snapshot(), "");
}

TEST(LocalTelemetry, PanicsAreKeptAndNeverCleared) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvexia-telemetry-XXXXXX").string();
  const std::filesystem::path dir = ::mkdtemp(pattern.data());
  auto telemetry = make_local_telemetry(dir / "data");
  PanicReport report{"boom \"1\"", "dac-worker", "<unknown>", {ExceptionFrame{"f", std::nullopt, 3}}};
  telemetry->capture_panic(report);
  telemetry->capture_panic(report);
  telemetry->replay_pending_panics();
  std::ifstream in(dir / "data" / "pending-panics.jsonl");
  std::stringstream text;
  text << in.rdbuf();
  const std::string line =
      R"({"message":"boom \"1\"","thread":"dac-worker","location":"<unknown>","frames":[{"function":"f","file":null,"line":3}]})";
  EXPECT_EQ(text.str(), line + "\n" + line + "\n");
  std::filesystem::remove_all(dir);
  make_local_telemetry(std::nullopt)->capture_panic(report);  // no data directory: nothing to keep
}

TEST(Analytics, UsageEventsReachTheTelemetryOnlyWhileProductAnalyticsIsOn) {
  test::RecordingTelemetry recorder;
  const EventProperties properties{{"error_type", "project_load_failed"}, {"message", "bad"}};
  analytics::capture("error", properties);  // nothing installed: dropped
  analytics::install(&recorder);
  analytics::set_product_analytics_enabled(false);
  analytics::capture("error", properties);
  analytics::set_product_analytics_enabled(true);
  analytics::capture("error", properties);
  analytics::install(nullptr);
  analytics::set_product_analytics_enabled(false);
  EXPECT_EQ(recorder.events(), (std::vector<test::RecordedEvent>{{"error", properties}}));
}

TEST(Backtrace, FramesNameTheirBinary) {
  const auto frames = capture_backtrace_frames();
  ASSERT_FALSE(frames.empty());
  bool any_file = false;
  for (const auto& frame : frames) any_file = any_file || frame.file.has_value();
  EXPECT_TRUE(any_file);
}

}  // namespace telemetry_test
