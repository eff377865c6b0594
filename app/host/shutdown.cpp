// The shut-down watchdog thread.

#include "app/host/shutdown.hpp"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <thread>

#include "engine/util/log.hpp"

namespace quorvexia::app::shutdown {

void WatchdogGuard::disarm() { [[maybe_unused]] auto sent = sender_.try_send(Disarm{}); }

WatchdogGuard arm(std::chrono::milliseconds limit) {
  auto [sender, receiver] = engine::make_channel<Disarm>(1);
  try {
    std::thread([receiver = std::move(receiver), limit]() mutable {
      using Clock = std::chrono::steady_clock;
      const auto start = Clock::now();
      const bool overflow =
          limit > std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - start);
      auto result = overflow ? receiver.receive() : receiver.receive_until(start + limit);
      if (result.has_value() || result.error() != engine::RecvError::Timeout) {
        return;
      }
      static const auto& logger = engine::log::get("quorvexia::host::shutdown");
      logger.error("Shutdown taking too long, forcing exit");
      engine::log::flush();
      ::_exit(1);
    }).detach();
  } catch (const std::exception&) {
    std::fputs("failed to spawn thread\n", stderr);
    std::abort();
  }
  return WatchdogGuard(std::move(sender));
}

}  // namespace quorvexia::app::shutdown
