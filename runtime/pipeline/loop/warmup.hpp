// WarmupSchedule: per clip, when a failed background warm-up of its sources
// may be tried again — 2 s after the first failure, doubling up to 30 s.
#pragma once

#include <cstdint>
#include <map>

#include "dac/time/clock.hpp"

namespace quorvexia::runtime {

struct WarmupRetry {
  ::quorvexia::dac::Instant next_attempt{};
  std::uint32_t attempts = 0;
};

class WarmupSchedule {
 public:
  // Records a failed warm-up of `clip_id` at `now`.
  void retry(std::uint64_t clip_id, ::quorvexia::dac::Instant now);
  // The clip warmed up: its back-off is over.
  void forget(std::uint64_t clip_id) { entries_.erase(clip_id); }
  const WarmupRetry* entry(std::uint64_t clip_id) const;
  const std::map<std::uint64_t, WarmupRetry>& entries() const { return entries_; }

 private:
  std::map<std::uint64_t, WarmupRetry> entries_;
};

}  // namespace quorvexia::runtime
