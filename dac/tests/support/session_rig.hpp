// Helpers for running whole frame sessions against fake drivers on a fake
// clock: a Dac around a fake driver, and a recording output filter.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dac/discovery/dac.hpp"
#include "dac/presentation/frame_session.hpp"
#include "dac/presentation/session_config.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_driver.hpp"

namespace quorvexia::dac::testing {

inline Dac dac_of(BackendKind backend, std::string id) {
  Dac dac;
  dac.info = DacInfo{id, "Fake " + id, backend.dac_type(), backend.caps()};
  dac.backend.emplace(std::move(backend));
  dac.reconnect_target = ReconnectTarget{id, {}};
  return dac;
}

struct FilterLog {
  std::mutex mutex;
  std::vector<FilterResetReason> resets;
  int batches = 0;
  std::vector<FilterResetReason> resets_copy() {
    std::lock_guard lock(mutex);
    return resets;
  }
};

struct LoggingFilter : OutputFilter {
  explicit LoggingFilter(std::shared_ptr<FilterLog> log) : log(std::move(log)) {}
  void reset(FilterResetReason reason) override {
    std::lock_guard lock(log->mutex);
    log->resets.push_back(reason);
  }
  void filter(std::span<LaserPoint>, const OutputFilterContext&) override {
    std::lock_guard lock(log->mutex);
    ++log->batches;
  }
  std::shared_ptr<FilterLog> log;
};

// A fake clock whose sleeps also pause for real, briefly, so a scheduler
// thread on it does not spin a core.
inline std::shared_ptr<FakeClock> session_clock() {
  auto clock = std::make_shared<FakeClock>();
  clock->set_real_pause(true);
  return clock;
}

inline bool any_lit(const std::vector<LaserPoint>& points) {
  for (const LaserPoint& p : points) {
    if (!p.is_blank()) return true;
  }
  return false;
}

}  // namespace quorvexia::dac::testing
