// The start-up sequence.

#include "app/run.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <variant>

#include "app/cli/command_line.hpp"
#include "app/cli/token_command.hpp"
#include "app/config/dirs.hpp"
#include "app/handoff/single_instance.hpp"
#include "app/headless/headless.hpp"
#include "app/host/crash_hook.hpp"
#include "app/host/session_identity.hpp"
#include "app/host/shutdown_signal.hpp"
#include "app/instance/instance_guard.hpp"
#include "app/openapi/document.hpp"
#include "app/version.hpp"
#include "app/prefs/all_configs.hpp"
#include "engine/util/log.hpp"
#include "engine/util/whole_file.hpp"
#include "runtime/startup/startup_trace.hpp"
#include "telemetry/analytics.hpp"
#include "telemetry/lifecycle_log.hpp"
#include "telemetry/telemetry.hpp"

namespace quorvexia::app {

namespace {

namespace startup_trace = runtime::startup_trace;


const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia");
  return l;
}

std::int64_t now_unix() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return s < 0 ? 0 : s;
}

void print_line(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

void setup_logging() {
  engine::log::set_output(telemetry::process_lifecycle_log());
  // The default level is Info; target directives of QUORVEXIA_LOG stay.
  std::string spec;
  if (const char* env = std::getenv(engine::log::filter_env_var)) spec = env;
  engine::log::set_filter(spec.empty() ? "info" : spec + ",info");
}

void report_graphics_launch() {
  auto dir = data_dir();
  if (!dir) return;
  auto marker = engine::read_whole_file(*dir / "graphics-launch.marker", engine::kSettingsFileLimit);
  if (!marker) return;
  std::string joined;
  std::istringstream lines(std::move(*marker));
  for (std::string line; std::getline(lines, line);) {
    const auto first = line.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) continue;
    const auto last = line.find_last_not_of(" \t\r\n");
    if (!joined.empty()) joined += ", ";
    joined += line.substr(first, last - first + 1);
  }
  if (!joined.empty()) {
    static const auto& l = engine::log::get("quorvexia::graphics_launch");
    l.warn("Graphics launch: previous launch did not reach the first frame ({})", joined);
  }
}

void start_memory_diagnostics() {
  auto dir = data_dir();
  if (!dir) {
    logger().error("Failed to start memory diagnostics: {}", dir.error().text());
    return;
  }
  const auto folder = *dir / "diagnostics";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    logger().error("Failed to start memory diagnostics: {}", ec.message());
    return;
  }
  const auto now = std::chrono::system_clock::now();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y%m%dT%H%M%S", &utc);
  char name[96];
  std::snprintf(name, sizeof(name), "memory-%s.%03dZ-%d.jsonl", stamp, static_cast<int>(ms),
                static_cast<int>(::getpid()));
  const auto path = folder / name;
  std::ofstream out(path, std::ios::trunc);
  if (!out) {
    logger().error("Failed to start memory diagnostics: {}", std::strerror(errno));
    return;
  }
  logger().info("Memory diagnostics enabled: {}", path.string());
}

// What happens once the configuration directory is locked.
int start_locked(const cli::Args& args, bool headless, const ShutdownHandle& shutdown,
                 const WindowShell& window) {
  // Lifecycle log capture: the in-memory buffer exists since logging began;
  // the files start here, once this process is known to be the one that
  // keeps running, so the graphics line below lands in this session's file.
  telemetry::init_lifecycle_files();
  report_graphics_launch();

  AllConfigsLoadResult loaded = AllConfigs::load();
  AllConfigs& configs = loaded.configs;
  auto& prefs = configs.prefs;
  startup_trace::mark("config_load");

  auto data = data_dir();
  static std::unique_ptr<telemetry::Telemetry> telemetry =
      telemetry::make_local_telemetry(data ? std::optional(*data) : std::nullopt);
  crash_hook::install(*telemetry);

  auto flags = cli::scan_flags(args);
  if (flags && flags->debug_socket) {
    logger().warn(
        "--debug-socket is deprecated and has no effect; use --web-api-port=<port> --web-no-auth instead");
  }
  if (!flags) {
    print_line(stderr, "--virtual-dacs: " + flags.error());
    return 2;
  }
  if (flags->memory_diagnostics) start_memory_diagnostics();

  if (std::getenv("QUORVEXIA_BACKTRACE_PROBE") != nullptr) crash_hook::production_backtrace_probe();

  const auto paths = cli::collect_open_paths(args);

  // Saved now, also over a damaged file (kept aside), so the identity
  // fields are on disk from the first launch on.
  session::update_identity(prefs.value, now_unix());
  prefs.dirty = true;  // a failed save is tried again at shut-down
  if (auto saved = prefs.save(); !saved) {
    logger().warn("Failed to persist analytics session identity: {}", saved.error().to_string());
  }

  telemetry->init(telemetry::SessionStart{prefs.value.install_id, std::string(kProgramVersion), prefs.value.analytics_enabled,
                                          prefs.value.crash_diagnostics_enabled, prefs.value.first_launch_at,
                                          prefs.value.session_count});
  telemetry::analytics::install(telemetry.get());
  telemetry::analytics::set_product_analytics_enabled(prefs.value.analytics_enabled);
  telemetry::analytics::set_crash_diagnostics_enabled(prefs.value.crash_diagnostics_enabled);
  telemetry->replay_pending_panics();
  if (prefs.value.pending_first_launch && prefs.value.analytics_enabled) {
    telemetry->capture_first_launch();
    prefs.value.pending_first_launch = false;
    prefs.dirty = true;
    if (auto saved = prefs.save(); !saved) {
      logger().warn("Failed to persist first-launch flag: {}", saved.error().to_string());
    }
  }
  telemetry->capture_session_started();
  startup_trace::mark("analytics_init");

  if (headless) {
    for (const auto& error : loaded.errors) logger().error("Config load error: {}", error.to_string());
    headless::HeadlessSeams seams;
    seams.shutdown = shutdown;
    headless::run(std::move(configs),
                  headless::HeadlessOptions{paths, flags->timeout, flags->web_api_port, flags->virtual_dacs,
                                            flags->web_no_auth, flags->uncapped_fps},
                  std::move(seams));
    return 0;
  }
  if (!window) {
    print_line(stderr, "Error: WindowUnavailable(\"this program was built without a window\")");
    return 1;
  }
  return window(WindowLaunch{std::move(loaded), paths, flags->timeout, flags->web_api_port, flags->web_no_auth,
                             flags->virtual_dacs, flags->uncapped_fps, flags->in_window_menu});
}

}  // namespace

int run(const cli::Args& args, const WindowShell& window) {
  const cli::EarlyCommand command = cli::classify(args);
  if (std::holds_alternative<cli::DumpOpenApi>(command)) {
    print_line(stdout, openapi::document_json_pretty());
    return 0;
  }
  if (std::holds_alternative<cli::TokenUsage>(command)) {
    print_line(stderr, cli::kTokenUsage);
    return 2;
  }
  // A peer that closes a socket mid-write must never end the program.
  ::signal(SIGPIPE, SIG_IGN);
  if (const auto* token = std::get_if<cli::IssueToken>(&command)) {
    // Only the token and the failure texts reach the terminal: logging is
    // not set up for early commands.
    engine::log::set_filter("off");
    return cli::issue_token(token->name);
  }

  const bool headless = cli::has_arg(args, "--headless");
  // Before any thread starts: the signal watch of headless mode takes them.
  if (headless) block_stop_signals();

  startup_trace::init();
  startup_trace::mark("update_hook");  // no update framework in this build
  setup_logging();
  // Before the first file is opened: a start-up that blocks on one stays
  // stoppable by SIGTERM and Ctrl-C.
  const ShutdownHandle shutdown = ShutdownHandle::starting();
  if (headless) watch_signals(shutdown);

  auto dir = config_dir();
  if (!dir) {
    print_line(stderr, "Cannot lock Quorvexia configuration: " + dir.error().text());
    return 1;
  }
  auto lock = instance::InstanceGuard::acquire_in(*dir);
  if (!lock) {
    print_line(stderr, "Cannot lock Quorvexia configuration: " + lock.error().message);
    return 1;
  }
  if (std::holds_alternative<instance::InstanceGuard::HeldElsewhere>(*lock)) {
    const auto paths = cli::collect_open_paths(args);
    if (!headless && handoff::hand_off(handoff::socket_path(*dir), paths)) return 0;
    auto again = config_dir();
    print_line(stderr, instance::already_running(again ? *again : std::filesystem::path(), paths));
    return 1;
  }
  if (!headless) handoff::start_listener(handoff::socket_path(*dir));
  return start_locked(args, headless, shutdown, window);
}

}  // namespace quorvexia::app
