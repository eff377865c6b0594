// UdpTimedAdapter: feeds devices without a visible buffer level (IDN) with
// one slice of about 10 ms of points every period, paced by the clock alone.
// After a stall the deadline never lags more than three periods behind, which
// bounds the burst of back-to-back slices.
#pragma once

#include <cstdint>

#include "dac/presentation/output_model/adapter.hpp"

namespace quorvexia::dac {

class UdpTimedAdapter final : public OutputModelAdapter {
 public:
  // The first slice is due at once.
  UdpTimedAdapter(std::uint64_t max_points, const Clock& clock);

  StepOutcome step(LoopCtx& ctx) override;
  void on_reconnect(const DacInfo& info) override;
  void on_state_change(bool armed) override;
  void drain_and_blank(LoopCtx& ctx, Duration timeout) override;

  Instant next_deadline() const { return next_deadline_; }
  Duration period() const { return period_; }

 private:
  const Clock* clock_;
  Instant next_deadline_;
  Duration period_;
  std::uint64_t last_chunk_ = 0;
  std::uint64_t max_points_;
  std::uint32_t last_pps_ = 0;
  bool has_cached_ = false;
};

}  // namespace quorvexia::dac
