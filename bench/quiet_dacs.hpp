// A DAC set that takes every order and reports no device, so the show
// thread's benchmarks measure the show's own work rather than DAC traffic.
#pragma once

#include <chrono>
#include <vector>

#include "runtime/pipeline/services.hpp"

namespace quorvexia::bench {

struct QuietDacs : runtime::ShowDacs {
  void update() override {}
  void park_and_disarm_all(runtime::pipeline::DisarmReason) override {}
  bool shutdown_and_wait(std::chrono::nanoseconds) override { return true; }
  std::vector<runtime::DacState> dac_states() override { return {}; }
  std::vector<runtime::dac::DacArmingState> arming_states() override { return {}; }
};

}  // namespace quorvexia::bench
