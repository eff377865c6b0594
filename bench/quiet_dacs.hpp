// A DAC set that takes every order and reports no device, so the show
// thread's benchmarks measure the show's own work rather than DAC traffic.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "runtime/dac/arming_gate.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/services.hpp"

namespace quorvexia::bench {

struct QuietDacs : runtime::ShowDacs {
  void update() override {}
  void park_and_disarm_all(runtime::pipeline::DisarmReason) override {}
  bool shutdown_and_wait(std::chrono::nanoseconds) override { return true; }
  std::vector<runtime::DacState> dac_states() override { return {}; }
  std::vector<runtime::dac::DacArmingState> arming_states() override { return {}; }
};

// `count` default clips, eight to a row.
std::vector<engine::clip::Clip> default_clips(std::size_t count);

// The show of `config`, with `services` whose DACs are quiet.
std::unique_ptr<runtime::Pipeline> quiet_show(runtime::PipelineConfig config,
                                              runtime::PipelineServices services = {});

}  // namespace quorvexia::bench
