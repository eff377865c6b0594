// OscilloscopeBackend: an oscilloscope in X/Y mode on a stereo sound-card
// output as a FIFO laser DAC. Points are resampled to the card's rate and
// only their positions queued (the trace is drawn everywhere, blanked
// points included); the audio thread "oscilloscope-{device}" owns the
// stream from start to end. The output starts muted: the beam rests at the
// centre until the shutter opens. Used by one thread at a time; its owner
// disconnects it before dropping it.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dac/backend/backend.hpp"
#include "dac/protocols/oscilloscope/engine.hpp"
#include "dac/time/clock.hpp"

namespace quorvexia::dac::oscilloscope {

class OscilloscopeBackend final : public FifoBackend {
 public:
  static constexpr Duration kConnectTimeout = std::chrono::seconds(5);

  OscilloscopeBackend(std::string device_name, std::uint32_t sample_rate, std::shared_ptr<AudioEngine> engine,
                      const Clock& clock = system_clock());
  ~OscilloscopeBackend() override;

  DacType dac_type() const override { return DacFamily::Oscilloscope; }
  const DacCapabilities& caps() const override { return caps_; }
  Result<> connect() override;
  Result<> disconnect() override;
  bool is_connected() const override { return runtime_ && runtime_->running.load(); }
  Result<> stop() override;
  Result<> set_shutter(bool open) override;

  Result<WriteOutcome> try_write_points(std::uint32_t pps, std::span<const LaserPoint> points) override;
  const BufferEstimator* estimator() const override { return &estimator_; }

  const std::shared_ptr<RuntimeState>& runtime() const { return runtime_; }
  const PointResampler<XyPoint>& resampler() const { return resampler_; }

 private:
  struct AudioThread {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> stop;
  };
  Result<AudioThread> start_audio_thread(std::shared_ptr<RuntimeState> state);

  std::string device_name_;
  std::uint32_t sample_rate_;
  DacCapabilities caps_;
  std::shared_ptr<AudioEngine> engine_;
  const Clock* clock_;
  std::shared_ptr<RuntimeState> runtime_;
  std::optional<AudioThread> audio_;
  RuntimeAuthorityEstimator estimator_;
  PointResampler<XyPoint> resampler_;
  std::vector<XyPoint> scratch_;
  float scale_ = 1.0f;
  float offset_ = 0.0f;
  bool clamp_ = true;
};

// The capabilities of an output at `sample_rate`.
DacCapabilities scope_caps(std::uint32_t sample_rate);

}  // namespace quorvexia::dac::oscilloscope
