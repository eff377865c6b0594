// NetworkFifoAdapter: feeds devices with a point buffer (Ether Dream,
// LaserCube network, sound cards, virtual DACs) without ever waiting in a
// write: it estimates how full the device is and tops it up towards the
// session's target latency, sleeping while the buffer is fuller than that.
#pragma once

#include <cstdint>
#include <optional>

#include "dac/presentation/output_model/adapter.hpp"

namespace quorvexia::dac {

class NetworkFifoAdapter final : public OutputModelAdapter {
 public:
  explicit NetworkFifoAdapter(std::uint64_t max_points) : max_points_(max_points) {}

  StepOutcome step(LoopCtx& ctx) override;
  void on_reconnect(const DacInfo& info) override;
  void drain_and_blank(LoopCtx& ctx, Duration timeout) override;

 private:
  StepOutcome write(LoopCtx& ctx, std::uint64_t n);

  std::optional<std::uint32_t> last_pps_;  // rate of the last accepted write
  std::uint64_t max_points_;
};

}  // namespace quorvexia::dac
