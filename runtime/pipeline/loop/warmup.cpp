// The warm-up retry delays.
#include "runtime/pipeline/loop/warmup.hpp"

#include <algorithm>
#include <chrono>

namespace quorvexia::runtime {

void WarmupSchedule::retry(std::uint64_t clip_id, ::quorvexia::dac::Instant now) {
  const auto it = entries_.find(clip_id);
  const std::uint32_t attempts = it == entries_.end() ? 1 : it->second.attempts + 1;
  const std::uint64_t shift = std::min<std::uint64_t>(attempts - 1, 8);
  const std::uint64_t delay_s = std::min<std::uint64_t>(std::uint64_t{2} << shift, 30);
  entries_[clip_id] = WarmupRetry{now + std::chrono::seconds(delay_s), attempts};
}

const WarmupRetry* WarmupSchedule::entry(std::uint64_t clip_id) const {
  const auto it = entries_.find(clip_id);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace quorvexia::runtime
