// BlockingFifoAdapter: hands fixed-size chunks (at most 512 points) to a
// driver whose write itself waits for room (LaserCube USB). Writes nothing
// while disarmed.
#pragma once

#include <algorithm>
#include <cstdint>

#include "dac/presentation/output_model/adapter.hpp"

namespace quorvexia::dac {

class BlockingFifoAdapter final : public OutputModelAdapter {
 public:
  static constexpr std::uint64_t kMaxChunk = 512;

  explicit BlockingFifoAdapter(std::uint64_t max_points) : chunk_(std::min(max_points, kMaxChunk)) {}

  StepOutcome step(LoopCtx& ctx) override;
  void on_reconnect(const DacInfo& info) override;
  void on_state_change(bool armed) override;
  void drain_and_blank(LoopCtx& ctx, Duration timeout) override;

 private:
  std::uint64_t chunk_;
  bool has_cached_ = false;
};

}  // namespace quorvexia::dac
