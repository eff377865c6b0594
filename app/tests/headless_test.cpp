// The headless host driven in the test's own process: the start-up it sends
// to the show, what reaches the files during the run and at the shut-down,
// a show thread that never publishes or stops, and the shut-down watchdog.

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/headless/headless_host.hpp"
#include "app/tests/process_support.hpp"
#include "log_capture.hpp"
#include "runtime/dac/connection/heartbeat.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "support/eventually.hpp"
#include "telemetry/analytics.hpp"
#include "telemetry/tests/recording_telemetry.hpp"
#include "temp_dir.hpp"

namespace headless_test {

using quorvexia::app::AllConfigs;
using quorvexia::app::headless::HeadlessHost;
using quorvexia::app::headless::HeadlessOptions;
using quorvexia::app::headless::HeadlessSeams;
using quorvexia::engine::log::Level;
using quorvexia::engine::test::LogCapture;
using quorvexia::engine::test::TempDir;
namespace rt = quorvexia::runtime;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// No signal watch: tests stop the host themselves.
HeadlessSeams quiet_seams() { return {}; }

// The files of `dir` with DAC discovery off: these tests run outside a
// network namespace of their own.
quorvexia::app::AllConfigsLoadResult load_quiet(const fs::path& dir) {
  auto loaded = AllConfigs::load_from(dir);
  loaded.configs.prefs.value.enabled_dac_types.types.clear();
  return loaded;
}

// Rounds until the show has published a state (about 10 s at most).
bool run_until_state(HeadlessHost& host) {
  for (int i = 0; i < 1000 && !host.pipeline->state_received(); ++i) {
    host.round();
    host.shutdown.wait(10ms);
  }
  host.round();
  return host.pipeline->state_received();
}

TEST(HeadlessHost, StartupProjectReachesTheShowBehindTheBarrierAndTheFilesAreKeptInStep) {
  TempDir dir;
  // Clean files on disk: they must come out of the run untouched.
  write(dir.path() / "osc-mappings.json", "{\"mappings\": []}");
  write(dir.path() / "midi-mappings.json", "{\"ports\": {}}");
  const auto osc_time = fs::last_write_time(dir.path() / "osc-mappings.json");
  const auto midi_time = fs::last_write_time(dir.path() / "midi-mappings.json");
  auto loaded = load_quiet(dir.path());
  ASSERT_TRUE(loaded.errors.empty());

  auto host = HeadlessHost::prepare(std::move(loaded.configs), HeadlessOptions{}, quiet_seams());
  EXPECT_FALSE(host.startup);
  ASSERT_TRUE(run_until_state(host));
  // The barrier's receipt shows the project was taken in before it.
  for (int i = 0; i < 1000; ++i) {
    const auto& state = host.pipeline->poll_state();
    if (state.command_receipts.find(host.web_api->startup_token())) break;
    host.round();
    host.shutdown.wait(10ms);
  }
  const auto& state = host.pipeline->poll_state();
  ASSERT_NE(state.command_receipts.find(host.web_api->startup_token()), nullptr);
  EXPECT_EQ(state.project.project_generation, 1u);
  EXPECT_EQ(state.clips->size(), 1u);

  host.shutdown.request();
  host.shut_down();
  // Written: the preferences with the new unit id and the show's laser
  // setup. Not written: the clean MIDI and OSC files.
  EXPECT_TRUE(fs::exists(dir.path() / "prefs.json"));
  EXPECT_TRUE(fs::exists(dir.path() / "lasers.json"));
  EXPECT_EQ(quorvexia::app::test::read_file(dir.path() / "osc-mappings.json"), "{\"mappings\": []}");
  EXPECT_EQ(fs::last_write_time(dir.path() / "osc-mappings.json"), osc_time);
  EXPECT_EQ(fs::last_write_time(dir.path() / "midi-mappings.json"), midi_time);
}

// Holds a thread until the test releases it.
struct Gate {
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  void release() {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    cv.notify_all();
  }
};

// A clock that holds the show thread at its first reading (while the
// pipeline is built): it never publishes a state and does not stop when
// asked, until the test opens the gate.
struct HangingClock final : quorvexia::dac::Clock {
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  quorvexia::dac::Instant now() const override {
    std::unique_lock lock(gate->mutex);
    gate->cv.wait(lock, [&] { return gate->open; });
    return quorvexia::dac::system_clock().now();
  }
  void sleep(quorvexia::dac::Duration d) const override { quorvexia::dac::system_clock().sleep(d); }
  void yield_now() const override {}
};

TEST(HeadlessRun, AShowThatNeverPublishesOrStopsPersistsNothingAndTheShutDownGoesOn) {
  LogCapture log;
  TempDir dir;
  auto loaded = load_quiet(dir.path());
  // Dirty before the run: saved at the shut-down, and only this one.
  loaded.configs.osc.dirty = true;
  // The show thread it holds goes on after the run gave up on it: the clock
  // is freed once that thread has dropped its pipeline, whose heartbeat the
  // test hands in and watches.
  auto clock = std::make_unique<HangingClock>();
  auto heartbeat = std::make_shared<quorvexia::runtime::dac::ShowHeartbeat>();
  const std::weak_ptr<quorvexia::runtime::dac::ShowHeartbeat> pipeline_alive = heartbeat;
  HeadlessSeams seams = quiet_seams();
  seams.show_services = [clock = clock.get(), heartbeat = std::move(heartbeat)] {
    rt::PipelineServices services;
    services.clock = clock;
    services.heartbeat = heartbeat;
    return services;
  };
  HeadlessOptions options;
  options.timeout = 0;
  quorvexia::app::headless::run(std::move(loaded.configs), options, seams);
  seams = {};
  clock->gate->release();
  const bool ended = quorvexia::runtime::testing::eventually([&] { return pipeline_alive.expired(); });
  EXPECT_TRUE(ended) << "the show thread still holds its pipeline";
  if (!ended) (void)clock.release();  // still in use: left to the process

  EXPECT_TRUE(log.contains(Level::Warn, "Pipeline did not stop within 3s"));
  EXPECT_TRUE(log.contains(Level::Info, "Shutting down"));
  EXPECT_TRUE(fs::exists(dir.path() / "osc-mappings.json"));
  // The new receiver unit id lives only in the preference manager.
  EXPECT_FALSE(fs::exists(dir.path() / "prefs.json"));
  EXPECT_FALSE(fs::exists(dir.path() / "lasers.json"));
}

// A telemetry whose end-of-session report hangs.
struct HangingTelemetry final : quorvexia::telemetry::Telemetry {
  void init(const quorvexia::telemetry::SessionStart&) override {}
  void capture_panic(const quorvexia::telemetry::PanicReport&) override {}
  void replay_pending_panics() override {}
  void capture_first_launch() override {}
  void capture_session_started() override {}
  void capture_session_ended() override { std::this_thread::sleep_for(10s); }
  void capture(std::string_view, const quorvexia::telemetry::EventProperties&) override {}
};

[[noreturn]] void shut_down_with_a_hanging_step(const fs::path& dir) {
  static HangingTelemetry telemetry;
  quorvexia::telemetry::analytics::install(&telemetry);
  HeadlessOptions options;
  options.timeout = 0;
  quorvexia::app::headless::run(load_quiet(dir).configs, options, quiet_seams());
  std::_Exit(0);
}

TEST(HeadlessRunDeathTest, AShutDownStepThatHangsEndsTheProcessThroughTheWatchdog) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  EXPECT_EXIT(shut_down_with_a_hanging_step(dir.path()), testing::ExitedWithCode(1),
              "Shutdown taking too long, forcing exit");
}

TEST(HeadlessPersist, ChangedPreferencesGoToTheirFileAndAChangedProjectPathIsWrittenAtOnce) {
  TempDir dir;
  auto configs = AllConfigs::load_from(dir.path()).configs;
  quorvexia::app::AppPrefs prefs_record;
  prefs_record.laser_receiver_idn_unit_id = std::array<std::uint8_t, 16>{1};
  quorvexia::app::PrefsManager prefs(prefs_record);
  quorvexia::app::ControlLearnManager learn({}, configs.osc.value);
  quorvexia::app::ConfigPersistence persistence(false);
  auto state = rt::PipelineState::make_default();
  state.frame_rate = 60;
  state.project.project_generation = 1;
  state.project.project_path = std::make_shared<const std::optional<std::string>>("/shows/a.quor");

  quorvexia::app::headless::persist_state(state, persistence, configs, prefs, learn);
  EXPECT_FALSE(prefs.dirty());
  EXPECT_FALSE(configs.prefs.dirty);
  EXPECT_TRUE(fs::exists(dir.path() / "prefs.json"));
  // The laser setup waits for the debounce.
  EXPECT_TRUE(configs.lasers.dirty);
  EXPECT_FALSE(fs::exists(dir.path() / "lasers.json"));
}

}  // namespace headless_test
