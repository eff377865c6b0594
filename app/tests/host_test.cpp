// Host services: the shut-down watchdog, the crash hook, the session
// identity, tokens and the preferences file.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "app/auth/token.hpp"
#include "app/host/crash_hook.hpp"
#include "app/host/session_identity.hpp"
#include "app/host/shutdown.hpp"
#include "app/tests/process_support.hpp"
#include "engine/config_file/app_prefs.hpp"
#include "engine/config_file/config_file.hpp"
#include "engine/util/thread.hpp"

namespace host_test {

using namespace quorvexia::app;
using namespace std::chrono_literals;

TEST(ShutdownWatchdogDeathTest, BlockedShutdownIsForcedToEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto guard = shutdown::arm(100ms);
        std::this_thread::sleep_for(10s);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "Shutdown taking too long, forcing exit");
}

TEST(ShutdownWatchdog, FinishedShutdownDisarms) {
  {
    auto guard = shutdown::arm(50ms);
    guard.disarm();
  }
  { auto dropped = shutdown::arm(50ms); }
  std::this_thread::sleep_for(150ms);  // the process is still here
  SUCCEED();
}

// Records what the hook hands to telemetry.
struct Recorder final : quorvexia::telemetry::Telemetry {
  void init(const quorvexia::telemetry::SessionStart&) override {}
  void capture_panic(const quorvexia::telemetry::PanicReport& report) override {
    std::lock_guard lock(mutex);
    reports.push_back(report);
  }
  void replay_pending_panics() override {}
  void capture_first_launch() override {}
  void capture_session_started() override {}
  void capture_session_ended() override {}
  void capture(std::string_view, const quorvexia::telemetry::EventProperties&) override {}
  std::mutex mutex;
  std::vector<quorvexia::telemetry::PanicReport> reports;
};

TEST(CrashHook, WorkerPanicsAreReportedAndTheProcessLives) {
  static Recorder recorder;
  crash_hook::install(recorder);
  {
    auto worker =
        quorvexia::engine::spawn_named("dac-worker", [] { throw std::runtime_error("lost device 7"); });
  }
  {
    auto worker = quorvexia::engine::spawn_named("odd-worker", [] { throw 42; });
  }
  std::thread([] {
    try {
      throw std::string("plain");
    } catch (...) {
      quorvexia::engine::report_thread_panic(std::current_exception());
    }
  }).join();
  std::set_terminate(nullptr);
  quorvexia::engine::set_panic_hook(nullptr);
  std::lock_guard lock(recorder.mutex);
  ASSERT_EQ(recorder.reports.size(), 3u);
  EXPECT_EQ(recorder.reports[0].message, "lost device 7");
  EXPECT_EQ(recorder.reports[0].thread, "dac-worker");
  EXPECT_FALSE(recorder.reports[0].frames.empty());
  EXPECT_EQ(recorder.reports[1].message, "unknown panic");
  EXPECT_EQ(recorder.reports[2].message, "plain");
  EXPECT_EQ(recorder.reports[2].thread, "unnamed");
}

TEST(SessionIdentity, UpdatesAtStart) {
  int made = 0;
  auto uuid = [&] { return "uuid-" + std::to_string(++made); };
  {
    AppPrefs prefs;  // both switches off: no ids are made
    session::update_identity(prefs, 1000, uuid);
    EXPECT_FALSE(prefs.device_id || prefs.install_id);
    EXPECT_TRUE(prefs.pending_first_launch);
    EXPECT_EQ(prefs.first_launch_at, 1000);
    EXPECT_EQ(prefs.session_count, 1u);
    session::update_identity(prefs, 2000, uuid);
    EXPECT_EQ(prefs.first_launch_at, 1000);
    EXPECT_EQ(prefs.session_count, 2u);
  }
  {
    AppPrefs prefs;
    prefs.analytics_enabled = true;
    session::update_identity(prefs, 1000, uuid);
    EXPECT_TRUE(prefs.device_id && prefs.install_id);
    EXPECT_NE(*prefs.device_id, *prefs.install_id);
    EXPECT_TRUE(prefs.pending_first_launch);
  }
  {
    AppPrefs prefs;
    prefs.crash_diagnostics_enabled = true;
    prefs.device_id = "dev";
    prefs.session_count = 4294967295u;
    session::update_identity(prefs, 1000, uuid);
    EXPECT_EQ(prefs.install_id, "dev");
    EXPECT_FALSE(prefs.pending_first_launch);
    EXPECT_EQ(prefs.session_count, 4294967295u);
  }
  EXPECT_TRUE(
      std::regex_match(session::random_uuid(),
                       std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
}

TEST(Tokens, EncodingAndHash) {
  EXPECT_EQ(auth::hash_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::uint8_t bytes[] = {0xfb, 0xff, 0x00, 0x61};
  EXPECT_EQ(auth::base64url(std::span(bytes, 1)), "-w");
  EXPECT_EQ(auth::base64url(std::span(bytes, 2)), "-_8");
  EXPECT_EQ(auth::base64url(std::span(bytes, 3)), "-_8A");
  EXPECT_EQ(auth::base64url(std::span(bytes, 4)), "-_8AYQ");
  std::array<std::uint8_t, 32> zeros{};
  EXPECT_EQ(auth::token_from_bytes(zeros), std::string(43, 'A'));
  auto a = auth::generate_token();
  auto b = auth::generate_token();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 43u);
  EXPECT_NE(*a, *b);
}

TEST(PrefsFileStore, KnownKeysSurviveASaveAndUnknownKeysAreSkipped) {
  using PrefsFile = quorvexia::engine::config_file::ConfigFile<quorvexia::engine::config_file::AppPrefs>;
  test::Sandbox box;
  std::filesystem::create_directories(box.config());
  const auto path = box.config() / "prefs.json";
  std::ofstream(path) << R"({"fps": 60, "web_api": {"port": 9700}, "session_count": 3, "retired": [1]})";
  auto file = PrefsFile::load(path);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->value.web_api.port, 9700);
  EXPECT_EQ(file->value.session_count, 3u);
  file->value.session_count = 4;
  ASSERT_TRUE(file->save().has_value());
  auto again = PrefsFile::load(path);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->value.session_count, 4u);
  EXPECT_EQ(again->value.web_api.port, 9700);
  EXPECT_NE(test::read_file(path).find("\"fps\": 60"), std::string::npos) << test::read_file(path);
  // A key the record does not have is read past and not written back.
  EXPECT_EQ(test::read_file(path).find("retired"), std::string::npos);
  for (const auto& entry : std::filesystem::directory_iterator(box.config())) {
    EXPECT_EQ(entry.path().filename(), "prefs.json") << "no temporary file is left behind";
  }

  std::ofstream(path) << "{";
  auto broken = PrefsFile::load(path);
  ASSERT_FALSE(broken.has_value());
  EXPECT_TRUE(broken.error().error.to_string().starts_with("Failed to parse config: "))
      << broken.error().to_string();
}

}  // namespace host_test
