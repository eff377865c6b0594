// The program run as a process: early commands, the offline token, flags
// that end the start, the instance lock and the second launch, the start-up
// trace, the backtrace probe and repeated start and stop.

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "app/admin/admin_transport.hpp"
#include "app/auth/token.hpp"
#include "app/cli/command_line.hpp"
#include "app/handoff/single_instance.hpp"
#include "app/instance/instance_guard.hpp"
#include "app/openapi/document.hpp"
#include "app/tests/process_support.hpp"
#include "engine/config_file/app_prefs.hpp"
#include "engine/config_file/config_file.hpp"

namespace program_test {

using namespace quorvexia::app;
using test::run_program;
using test::Sandbox;

TEST(ProgramEarlyCommands, DumpOpenApiWinsAnywhere) {
  Sandbox box;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--dump-openapi"},
                                               {"--dump-openapi", "auth", "token"},
                                               {"auth", "token", "--dump-openapi"},
                                               {"x.quor", "--headless", "--dump-openapi"}}) {
    const auto r = run_program(args, box.env());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, openapi::document_json_pretty() + "\n");
    EXPECT_EQ(r.err, "");
  }
  EXPECT_FALSE(std::filesystem::exists(box.config())) << "no configuration is touched";
}

TEST(ProgramEarlyCommands, WrongTokenShapesPrintUsage) {
  Sandbox box;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"auth"},
                                               {"auth", "token", "--name"},
                                               {"auth", "token", "x"},
                                               {"auth", "token", "--name", "a", "b"},
                                               {"auth", "tokens"}}) {
    const auto r = run_program(args, box.env());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string(cli::kTokenUsage) + "\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(ProgramToken, OfflineTokenIsStoredOnlyAsItsHash) {
  Sandbox box;
  const auto first = run_program({"auth", "token"}, box.env());
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(std::regex_match(first.out, std::regex("[A-Za-z0-9_-]{43}\n"))) << first.out;
  EXPECT_NE(first.err.find("Send it as `Authorization: Bearer <token>`."), std::string::npos);
  const auto second = run_program({"auth", "token", "--name", ""}, box.env());
  ASSERT_EQ(second.status, 0) << second.err;

  auto prefs = quorvexia::engine::config_file::ConfigFile<quorvexia::engine::config_file::AppPrefs>::load(
      box.config() / "prefs.json");
  ASSERT_TRUE(prefs.has_value());
  const auto& devices = prefs->value.web_api.paired_devices;
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "command line");
  EXPECT_EQ(devices[0].token_sha256_hex, auth::hash_hex(first.out.substr(0, 43)));
  EXPECT_EQ(devices[0].created_at_unix, devices[0].last_seen_unix);
  EXPECT_EQ(devices[1].name, "");
  EXPECT_EQ(devices[1].token_sha256_hex, auth::hash_hex(second.out.substr(0, 43)));
  EXPECT_EQ(test::read_file(box.config() / "prefs.json").find(first.out.substr(0, 43)), std::string::npos);
}

TEST(ProgramToken, ReadOnlyPrefsAreLeftAsTheyAre) {
  Sandbox box;
  std::filesystem::create_directories(box.config());
  const auto path = box.config() / "prefs.json";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("{\"fps\": 60}", f);
    std::fclose(f);
  }
  ::chmod(path.c_str(), 0444);
  const auto r = run_program({"auth", "token"}, box.env());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("error: could not save prefs: IO error: ")) << r.err;
  EXPECT_EQ(test::read_file(path), "{\"fps\": 60}");
}

TEST(ProgramToken, RunningInstanceWithoutAdminChannelIsReported) {
  Sandbox box;
  auto lock = instance::InstanceGuard::acquire_in(box.config());
  ASSERT_TRUE(lock.has_value());
  ASSERT_TRUE(std::holds_alternative<instance::InstanceGuard>(*lock));
  // The sandbox's configuration directory has its own socket name, on which
  // nobody listens. The shared admin folder is removed again if this test
  // made it.
  const bool had_admin_dir = std::filesystem::exists(admin::default_base_dir());
  const auto r = run_program({"auth", "token"}, box.env());
  if (!had_admin_dir) {
    std::error_code ec;
    std::filesystem::remove(admin::default_base_dir(), ec);
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("error: Quorvexia is running, but its local admin channel is unavailable: "))
      << r.err;
  EXPECT_TRUE(r.err.ends_with(". Retry after startup, or stop it first to issue an offline token.\n"))
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(box.config() / "prefs.json"));
}

TEST(ProgramStart, BadVirtualDacsEndWithStatusTwo) {
  Sandbox box;
  const auto r = run_program({"--headless", "--virtual-dacs=17", "--virtual-dacs=2"}, box.env());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--virtual-dacs: virtual DAC count must be 1 to 16, got '17'\n"), std::string::npos)
      << r.err;
}

TEST(ProgramStart, AWindowedStartWithoutADisplayEndsWithTheWindowSystemsError) {
  Sandbox box;
  // No DISPLAY and no WAYLAND_DISPLAY in the run's environment.
  const auto r = run_program({}, box.env());
  EXPECT_EQ(r.status, 1);
  // The single-instance thread logs its start whenever it first runs: before
  // the error, after it, or not before the process ends. Every other line
  // comes from the starting thread, the error last.
  std::string err = r.err;
  const std::string listener = "[INFO] quorvexia::linux_single_instance: Single-instance listener started\n";
  if (const auto at = err.find(listener); at != std::string::npos) err.erase(at, listener.size());
  EXPECT_TRUE(err.ends_with("[INFO] quorvexia: Graphics backends: GL\nError: X11: The DISPLAY environment variable is missing\n"))
      << r.err;
  // The marker written before the window shell ran stays: this launch never
  // reached a frame.
  const std::string marker = test::read_file(box.data() / "graphics-launch.marker");
  EXPECT_TRUE(marker.starts_with("launched_at=") && marker.ends_with("\nbackends=GL\n")) << marker;
}

TEST(ProgramStart, StartupTraceFollowsTheVariable) {
  Sandbox box;
  const auto on = run_program({"--headless", "--timeout=0"}, box.env({{"QUORVEXIA_STARTUP_TRACE", "1"}}));
  EXPECT_EQ(on.status, 0) << on.err;
  EXPECT_NE(on.err.find("[startup] phase=pre_main elapsed_ms=0.0 dur_ms=0.0\n"), std::string::npos) << on.err;
  for (const char* phase : {"update_hook", "config_load", "analytics_init"}) {
    EXPECT_NE(on.err.find(std::string("[startup] phase=") + phase + " elapsed_ms="), std::string::npos)
        << phase;
  }
  for (const char* value : {"0", ""}) {
    const auto off =
        run_program({"--headless", "--timeout=0"}, box.env({{"QUORVEXIA_STARTUP_TRACE", value}}));
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.err.find("[startup]"), std::string::npos) << off.err;
  }
}

TEST(ProgramStart, BacktraceProbeReportsAndAborts) {
  Sandbox box;
  const auto r = run_program({"--headless", "--timeout=0"}, box.env({{"QUORVEXIA_BACKTRACE_PROBE", ""}}));
  EXPECT_EQ(r.signal, SIGABRT);
  EXPECT_NE(r.err.find("[backtrace-probe] "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("quorvexia production backtrace probe"), std::string::npos);
  const std::string kept = test::read_file(box.data() / "pending-panics.jsonl");
  EXPECT_NE(kept.find("\"message\":\"quorvexia production backtrace probe\""), std::string::npos) << kept;
  EXPECT_NE(kept.find("\"thread\":\"main\""), std::string::npos) << kept;
}

TEST(ProgramStart, RepeatedStartAndStopNeverCrash) {
  Sandbox box;
  for (int i = 0; i < 50; ++i) {
    const auto r = run_program({"--headless", "--timeout=0"}, box.env());
    ASSERT_EQ(r.status, 0) << "run " << i << ": " << r.err;
    ASSERT_EQ(r.signal, 0);
  }
  auto prefs = quorvexia::engine::config_file::ConfigFile<quorvexia::engine::config_file::AppPrefs>::load(
      box.config() / "prefs.json");
  ASSERT_TRUE(prefs.has_value());
  EXPECT_EQ(prefs->value.session_count, 50u);
}


TEST(ProgramLock, SecondLaunchAgainstHeadlessInstanceNamesUnopenedFiles) {
  Sandbox box;
  test::HeadlessInstance instance(box);
  ASSERT_TRUE(instance.running) << test::read_file(instance.log);
  const auto project = box.root / "show.quor";
  for (bool headless : {true, false}) {
    std::vector<std::string> args{project.string()};
    if (headless) args.push_back("--headless");
    const auto r = run_program(args, box.env());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(instance::already_running(box.config(), {project})), std::string::npos) << r.err;
  }
  const auto plain = run_program({"--headless"}, box.env());
  EXPECT_NE(plain.err.find(" Stop it first, or set QUORVEXIA_CONFIG_DIR to run an independent instance."),
            std::string::npos);
}

TEST(ProgramLock, LockIsFreeAgainAfterTheHolderIsKilled) {
  Sandbox box;
  {
    test::HeadlessInstance instance(box);
    ASSERT_TRUE(instance.running);
    EXPECT_EQ(run_program({"--headless", "--timeout=0"}, box.env()).status, 1);
    instance.stop_with(SIGKILL);
  }
  const auto r = run_program({"--headless", "--timeout=0"}, box.env());
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(ProgramLock, SecondDesktopLaunchHandsItsFileToTheListener) {
  Sandbox box;
  auto lock = instance::InstanceGuard::acquire_in(box.config());
  ASSERT_TRUE(lock.has_value());
  const auto socket = box.runtime() / (instance::file_open_endpoint(box.config()) + ".sock");
  auto bound = handoff::bind_listener(socket);
  ASSERT_TRUE(bound.has_value() && bound->has_value());
  const int listen_fd = **bound;
  const auto project = box.root / "show.quor";

  for (const std::vector<std::string>& args : {std::vector<std::string>{project.string()}, {}}) {
    std::string received;
    std::thread reader([&] {
      const int fd = ::accept(listen_fd, nullptr, nullptr);
      char buffer[256];
      for (ssize_t n; (n = ::read(fd, buffer, sizeof(buffer))) > 0;) received.append(buffer, n);
      ::close(fd);
    });
    const auto r = run_program(args, box.env());
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(received, args.empty() ? "" : project.string() + "\n");
  }
  ::close(listen_fd);
}

}  // namespace program_test
