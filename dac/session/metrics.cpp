#include "dac/session/metrics.hpp"

#include <limits>

namespace quorvexia::dac {

std::shared_ptr<FrameSessionMetrics> FrameSessionMetrics::create(bool connected, const Clock& clock) {
  auto metrics = std::make_shared<FrameSessionMetrics>(connected, clock);
  metrics->stamp_activity();
  return metrics;
}

FrameSessionMetrics::FrameSessionMetrics(bool connected, const Clock& clock)
    : clock_(&clock), started_at_(clock.now()), connected_(connected) {}

std::uint64_t FrameSessionMetrics::stamp_at(Instant now) const {
  if (now <= started_at_) return 1;
  const auto ns = (now - started_at_).count();
  return ns <= 0 ? 1 : static_cast<std::uint64_t>(ns);
}

void FrameSessionMetrics::stamp_write() {
  const std::uint64_t stamp = stamp_at(clock_->now());
  last_loop_activity_ns_.store(stamp, std::memory_order_release);
  last_write_ns_.store(stamp, std::memory_order_release);
}

}  // namespace quorvexia::dac
