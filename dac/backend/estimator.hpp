// Device-buffer estimates: how many points a FIFO device still has queued.
// BufferEstimator is what a scheduler asks; SoftwareDecayEstimator counts
// points sent and lets them drain at the point rate, for devices that report
// nothing; RuntimeAuthorityEstimator reads a live queue (sound cards).
#pragma once

#include <cstdint>
#include <memory>

#include "dac/time/clock.hpp"

namespace quorvexia::dac {

class BufferEstimator {
 public:
  virtual ~BufferEstimator() = default;
  // Points estimated to be still queued at `now` when the device plays at `pps`.
  virtual std::uint64_t estimated_fullness(Instant now, std::uint32_t pps) const = 0;
  // Whether the estimate depends on `now`; when not, any instant will do.
  virtual bool needs_clock() const { return true; }
};

// Points drained between `from` and `to` at `pps`, truncated and saturating
// (zero when `to` lies before `from`).
std::uint64_t drained_points(Instant from, Instant to, std::uint32_t pps);

class SoftwareDecayEstimator final : public BufferEstimator {
 public:
  explicit SoftwareDecayEstimator(Instant now) : anchor_(now) {}

  // Adds `sent` points. With a rate, the points drained since the anchor
  // are taken off first and the anchor moves forward by exactly the time
  // those points took, so the uncounted fraction of a point carries over.
  void record_send(Instant now, std::uint64_t sent, std::uint32_t pps);

  std::uint64_t estimated_fullness(Instant now, std::uint32_t pps) const override;

  std::uint64_t queued() const { return queued_; }
  Instant anchor() const { return anchor_; }

 private:
  std::uint64_t queued_ = 0;
  Instant anchor_;
};

// The live queue of a sound-card or oscilloscope driver, read without blocking.
class QueueDepthSource {
 public:
  virtual ~QueueDepthSource() = default;
  virtual std::uint64_t queued_points() const = 0;
  virtual std::uint32_t sample_rate() const = 0;
};

class RuntimeAuthorityEstimator final : public BufferEstimator {
 public:
  // The driver sets the source when its stream starts and clears it when it ends.
  std::shared_ptr<const QueueDepthSource> source;

  // Queued samples converted to points at `pps`; `now` is not used.
  std::uint64_t estimated_fullness(Instant now, std::uint32_t pps) const override;
  bool needs_clock() const override { return false; }
};

}  // namespace quorvexia::dac
