#pragma once

// The shut-down watchdog: once armed, it ends the process with status 1
// unless the shut-down finishes (the guard is dropped or disarmed) within
// the limit, so a step that hangs on a device or the network never keeps
// the program from ending.

#include <chrono>

#include "engine/util/channel.hpp"

namespace quorvexia::app::shutdown {

inline constexpr std::chrono::milliseconds kLimit{5000};

struct Disarm {};

// Holding it keeps the watchdog armed; dropping it or disarm() disarms it.
class WatchdogGuard {
 public:
  explicit WatchdogGuard(engine::Sender<Disarm> sender) : sender_(std::move(sender)) {}
  void disarm();

 private:
  engine::Sender<Disarm> sender_;
};

// Starts the detached watchdog thread. When `limit` passes first it logs
// "Shutdown taking too long, forcing exit" and ends the process at once
// with status 1, without any further clean-up.
WatchdogGuard arm(std::chrono::milliseconds limit = kLimit);

}  // namespace quorvexia::app::shutdown
