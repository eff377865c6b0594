// The headless run: wait for a stop, then save under the watchdog.

#include "app/headless/headless.hpp"

#include <signal.h>

#include <cerrno>
#include <ctime>

#include "app/host/shutdown.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::app::headless {

namespace {

const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia::headless");
  return l;
}

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void block_stop_signals() {
  const sigset_t set = stop_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void run(AllConfigs& configs, const HeadlessOptions& options) {
  block_stop_signals();
  const sigset_t set = stop_signals();
  logger().info("Headless mode started");
  for (;;) {
    int signal = 0;
    if (options.timeout) {
      timespec limit{};
      limit.tv_sec = static_cast<time_t>(std::min<std::uint64_t>(*options.timeout, INT32_MAX));
      siginfo_t info{};
      signal = sigtimedwait(&set, &info, &limit);
      if (signal < 0 && errno == EINTR) continue;
      if (signal < 0) {
        logger().info("Run time limit of {} s reached", *options.timeout);
        break;
      }
    } else if (sigwait(&set, &signal) != 0) {
      continue;
    }
    logger().info("Stop requested by signal {}", signal);
    break;
  }
  auto watchdog = shutdown::arm();
  configs.force_save_all();
  watchdog.disarm();
}

}  // namespace quorvexia::app::headless
