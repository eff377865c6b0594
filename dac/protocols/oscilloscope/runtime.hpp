// What a connected oscilloscope output shares between the driver, its
// audio thread and the stream's callbacks: the queue of stereo frames (at
// least 4096 frames and 100 ms), the muted and running flags, and the frame
// the output played last. fill_scope_frames is the output callback's work:
// X on the left channel, Y on the right; muted, the beam glides to the
// centre with a time constant of about 3 ms; with nothing queued it holds.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "dac/audio/host.hpp"
#include "dac/backend/estimator.hpp"
#include "dac/resample/stream_point.hpp"
#include "engine/util/bounded_queue.hpp"

namespace quorvexia::dac::oscilloscope {

// Frames the queue holds, and points a write takes, at `sample_rate`.
inline std::uint32_t queue_frames(std::uint32_t sample_rate) {
  return std::max<std::uint32_t>(sample_rate / 10, 4096);
}

class RuntimeState final : public QueueDepthSource {
 public:
  explicit RuntimeState(std::uint32_t sample_rate)
      : queue(queue_frames(sample_rate)), sample_rate_(sample_rate) {}

  std::uint64_t queued_points() const override { return queue.len(); }
  std::uint32_t sample_rate() const override { return sample_rate_; }

  engine::BoundedQueue<XyPoint> queue;
  XyPoint last;  // written only by the output callback
  std::atomic<bool> muted{true};
  std::atomic<bool> running{false};

 private:
  std::uint32_t sample_rate_;
};

// Fills interleaved stereo frames; never blocks or allocates.
void fill_scope_frames(RuntimeState& state, audio::OutputBuffer buffer);

// A value as a signed 16-bit sample: v × 32767, truncated and kept in range.
std::int16_t scope_i16(float v);

}  // namespace quorvexia::dac::oscilloscope
