// UsbFrameSwapAdapter: writes a whole frame whenever a frame-swap device
// (Helios USB) is ready, and waits half the frame's play time before asking
// again. Transient write errors are retried three times before the driver
// is given up.
#pragma once

#include <cstdint>

#include "dac/presentation/output_model/adapter.hpp"

namespace quorvexia::dac {

class UsbFrameSwapAdapter final : public OutputModelAdapter {
 public:
  static constexpr std::uint32_t kMaxRetries = 3;

  StepOutcome step(LoopCtx& ctx) override;
  void on_reconnect(const DacInfo& info) override;
  void on_state_change(bool armed) override;

  std::uint32_t retries() const { return retries_; }

 private:
  std::uint32_t retries_ = 0;  // consecutive failed frame writes
  bool has_cached_ = false;
};

}  // namespace quorvexia::dac
