// AvbBackend: a multi-channel sound card as a FIFO laser DAC. Writes are
// resampled from the point rate to the card's sample rate and queued in the
// shared RuntimeState, which the stream's data callback drains one sample
// per frame; the estimator reads the queue to pace the scheduler. The stream
// is opened on an audio worker thread of the driver's own, since a driver
// call can hang: connect waits for its report at most 5 s, and a worker
// that never reports is left behind to clean up after itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "dac/backend/backend.hpp"
#include "dac/protocols/avb/engine.hpp"
#include "engine/util/channel.hpp"

namespace quorvexia::dac::avb {

struct StopWorker {};

class AvbBackend final : public FifoBackend {
 public:
  static constexpr Duration kInitTimeout = std::chrono::seconds(5);

  AvbBackend(AvbSelector selector, std::optional<std::uint64_t> expected_same_named,
             std::shared_ptr<AudioEngine> engine, Duration init_timeout = kInitTimeout);
  // Leaves a running worker to stop its stream and end by itself.
  ~AvbBackend() override;

  DacType dac_type() const override { return DacFamily::Avb; }
  const DacCapabilities& caps() const override { return caps_; }
  Result<> connect() override;
  Result<> disconnect() override;
  bool is_connected() const override;
  Result<> stop() override;
  Result<> set_shutter(bool open) override;

  Result<WriteOutcome> try_write_points(std::uint32_t pps, std::span<const LaserPoint> points) override;
  const BufferEstimator* estimator() const override { return &estimator_; }

  const std::shared_ptr<RuntimeState>& runtime() const { return runtime_; }
  const PointResampler<StreamPoint>& resampler() const { return resampler_; }

 private:
  AvbSelector selector_;
  std::optional<std::uint64_t> expected_same_named_;
  std::shared_ptr<AudioEngine> engine_;
  Duration init_timeout_;
  DacCapabilities caps_;
  PointResampler<StreamPoint> resampler_;
  std::vector<StreamPoint> converted_;
  std::shared_ptr<RuntimeState> runtime_;
  std::optional<engine::Sender<StopWorker>> stop_sender_;
  std::jthread worker_;
  RuntimeAuthorityEstimator estimator_;
  bool shutter_open_ = false;
  bool pps_warned_ = false;
};

// A LaserPoint as a stream point: position clamped to -1..1, levels onto 0..1.
StreamPoint to_stream_point(const LaserPoint& p);

}  // namespace quorvexia::dac::avb
