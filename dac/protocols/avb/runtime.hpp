// What a connected multi-channel sound card shares between the driver, its
// audio worker and the stream's callbacks: the sample queue (200 ms of
// audio), the shutter and stream-failed flags, and the position held when
// the queue runs dry. fill_output_frames is the data callback's work: one
// sample per output frame, position inverted on channels 0 and 1, colour
// and intensity on the next ones.
#pragma once

#include <atomic>
#include <cstdint>

#include "dac/audio/host.hpp"
#include "dac/backend/estimator.hpp"
#include "dac/resample/stream_point.hpp"
#include "engine/util/bounded_queue.hpp"

namespace quorvexia::dac::avb {

class RuntimeState final : public QueueDepthSource {
 public:
  RuntimeState(std::uint32_t sample_rate, bool shutter_open)
      : queue(sample_rate / 5 == 0 ? 1 : sample_rate / 5),
        shutter_open(shutter_open),
        sample_rate_(sample_rate) {}

  std::uint64_t queued_points() const override { return queue.len(); }
  std::uint32_t sample_rate() const override { return sample_rate_; }

  engine::BoundedQueue<StreamPoint> queue;
  // Written only by the data callback.
  float last_x = 0, last_y = 0;
  std::atomic<bool> shutter_open;
  std::atomic<bool> stream_failed{false};

 private:
  std::uint32_t sample_rate_;
};

// Fills `buffer` (interleaved frames of `channels` samples) from the queue.
// Never blocks or allocates.
void fill_output_frames(RuntimeState& state, std::uint16_t channels, audio::OutputBuffer buffer);

// The sample encodings of a value in -1..1 (position) or 0..1 (colour).
std::int16_t encode_i16(float v);
std::int32_t encode_i32(float v);

}  // namespace quorvexia::dac::avb
