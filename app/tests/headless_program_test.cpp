// Headless mode as a real process: its start and stop lines, SIGTERM and
// Ctrl-C, and a configuration it cannot write.

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/tests/process_support.hpp"

namespace headless_program_test {

using quorvexia::app::test::run_program;
using quorvexia::app::test::Sandbox;
namespace test = quorvexia::app::test;

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(HeadlessProgram, TimeLimitZeroStartsAndStopsInOrder) {
  Sandbox box;
  const auto r = run_program({"--headless", "--timeout=0"}, box.env());
  EXPECT_EQ(r.status, 0) << r.err;
  const auto warning = r.err.find(
      "Running headless with the web API off; only MIDI, OSC and DMX can control it. Pass --web-api-port "
      "<port> "
      "to enable it.");
  const auto running = r.err.find("Running headless\n");
  const auto stopping = r.err.find("Shutting down");
  ASSERT_NE(warning, std::string::npos) << r.err;
  ASSERT_NE(running, std::string::npos) << r.err;
  ASSERT_NE(stopping, std::string::npos) << r.err;
  EXPECT_LT(warning, running);
  EXPECT_LT(running, stopping);
  EXPECT_EQ(r.err.find("Shutdown taking too long"), std::string::npos);
}


TEST(HeadlessProgram, SigtermOrCtrlCStopsAnIdleInstanceWithStatusZero) {
  for (const int signal : {SIGTERM, SIGINT}) {
    Sandbox box;
    test::HeadlessInstance instance(box);
    ASSERT_TRUE(instance.running) << test::read_file(instance.log);
    const auto r = instance.stop_with(signal);
    const auto log = test::read_file(instance.log);
    EXPECT_EQ(r.status, 0) << log;
    EXPECT_NE(log.find("Shutdown requested"), std::string::npos) << log;
    EXPECT_NE(log.find("Shutting down"), std::string::npos) << log;
  }
}

TEST(HeadlessProgram, ASecondCtrlCChangesNothing) {
  Sandbox box;
  test::HeadlessInstance instance(box);
  ASSERT_TRUE(instance.running) << test::read_file(instance.log);
  ::kill(instance.pid, SIGINT);
  ASSERT_TRUE(test::wait_for_text(instance.log, "Shutdown requested"));
  const auto r = instance.stop_with(SIGINT);
  const auto log = test::read_file(instance.log);
  EXPECT_EQ(r.status, 0) << log;
  EXPECT_EQ(count(log, "Shutdown requested"), 1u) << log;
  EXPECT_EQ(count(log, "Shutting down"), 1u) << log;
}

TEST(HeadlessProgram, AConfigurationThatCannotBeWrittenIsLoggedAndTheLoopGoesOn) {
  Sandbox box;
  std::filesystem::create_directories(box.config());
  const auto prefs = box.config() / "prefs.json";
  const std::string text = R"({"fps": 60, "enabled_dac_types": {"types": []}})";
  {
    std::FILE* f = std::fopen(prefs.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  ::chmod(prefs.c_str(), 0444);
  test::HeadlessInstance instance(box);
  ASSERT_TRUE(instance.running) << test::read_file(instance.log);
  // The new receiver unit id makes the preferences dirty; saving fails.
  ASSERT_TRUE(test::wait_for_text(instance.log, "Failed to save")) << test::read_file(instance.log);
  const auto r = instance.stop_with(SIGTERM);
  const auto log = test::read_file(instance.log);
  EXPECT_EQ(r.status, 0) << log;
  EXPECT_NE(log.find("Shutting down"), std::string::npos);
  EXPECT_EQ(test::read_file(prefs), text);
}

}  // namespace headless_program_test

namespace headless_program_test {

// The lifecycle file of the last run moves aside at start; this run's DAC
// session lines go to a new one, read back as they land.
TEST(HeadlessProgram, LifecycleFileOfThePreviousRunMovesAsideAndThisRunsSessionsAreKept) {
  Sandbox box;
  std::filesystem::create_directories(box.config());
  std::filesystem::create_directories(box.data());
  std::FILE* f = std::fopen((box.config() / "prefs.json").c_str(), "w");
  std::fputs(std::string(test::kNoDiscoveryPrefs).c_str(), f);
  std::fclose(f);
  f = std::fopen((box.config() / "lasers.json").c_str(), "w");
  std::fputs(R"({"version":2,"lasers":[{"id":1,"name":"L","dac":"virtual:1"}],"output_groups":[],"laser_profiles":[]})", f);
  std::fclose(f);
  const std::string old_run = "[INFO] quorvexia_runtime::dac::connection::lifecycle: [DAC Session] Opening 'old'\n";
  f = std::fopen((box.data() / "diagnostic-lifecycle.log").c_str(), "w");
  std::fputs(old_run.c_str(), f);
  std::fclose(f);

  const auto log = box.root / "run.log";
  const pid_t pid = test::start_program({"--headless", "--virtual-dacs=1"}, box.env(), log);
  const auto current = box.data() / "diagnostic-lifecycle.log";
  const bool opened = test::wait_for_text(current, "[DAC Session] Opening 'virtual:1'\n");
  ::kill(pid, SIGTERM);
  const auto r = test::wait_program(pid);
  ASSERT_TRUE(opened) << test::read_file(log);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(test::read_file(box.data() / "diagnostic-lifecycle.previous.log"), old_run);
  const std::string kept = test::read_file(current);
  EXPECT_EQ(kept.find("'old'"), std::string::npos) << kept;
  EXPECT_NE(kept.find("[DAC Session] Stopped 'virtual:1'\n"), std::string::npos) << kept;
  // Only lifecycle lines: the start-up lines stay in the output.
  EXPECT_EQ(kept.find("Running headless"), std::string::npos) << kept;
}

}  // namespace headless_program_test
