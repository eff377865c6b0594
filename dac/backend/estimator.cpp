#include "dac/backend/estimator.hpp"

#include <algorithm>
#include <limits>

#include "engine/util/numeric.hpp"

namespace quorvexia::dac {

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum < a ? std::numeric_limits<std::uint64_t>::max() : sum;
}

}  // namespace

std::uint64_t drained_points(Instant from, Instant to, std::uint32_t pps) {
  if (to <= from) return 0;
  return engine::saturating_cast<std::uint64_t>(to_seconds(to - from) * static_cast<double>(pps));
}

void SoftwareDecayEstimator::record_send(Instant now, std::uint64_t sent, std::uint32_t pps) {
  if (pps == 0) {
    queued_ = saturating_add(queued_, sent);
    return;
  }
  const std::uint64_t drained = drained_points(anchor_, now, pps);
  queued_ = saturating_add(queued_ - std::min(queued_, drained), sent);
  // The time the counted points took, to the nanosecond below.
  const unsigned __int128 ns = static_cast<unsigned __int128>(drained) * 1'000'000'000u / pps;
  const auto max_ns = static_cast<unsigned __int128>(std::numeric_limits<Duration::rep>::max());
  anchor_ += Duration(static_cast<Duration::rep>(std::min(ns, max_ns)));
}

std::uint64_t SoftwareDecayEstimator::estimated_fullness(Instant now, std::uint32_t pps) const {
  const std::uint64_t drained = drained_points(anchor_, now, pps);
  return queued_ - std::min(queued_, drained);
}

std::uint64_t RuntimeAuthorityEstimator::estimated_fullness(Instant, std::uint32_t pps) const {
  if (!source) return 0;
  const std::uint64_t queued = source->queued_points();
  const std::uint32_t rate = source->sample_rate();
  if (rate == 0) return queued;
  const unsigned __int128 points = static_cast<unsigned __int128>(queued) * pps / rate;
  return points > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                            : static_cast<std::uint64_t>(points);
}

}  // namespace quorvexia::dac
