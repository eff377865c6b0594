// How the oscilloscope output opens its stream: AudioEngine (one
// operation, open_stream) and AlsaAudioEngine over an audio host, which
// finds the device by its exact name and plays 2 channels at the device's
// rate as 16-bit or float samples. Unlike the multi-channel output it does
// not pass through the host gate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dac/audio/host.hpp"
#include "dac/device/error.hpp"
#include "dac/protocols/oscilloscope/runtime.hpp"

namespace quorvexia::dac::oscilloscope {

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;
  virtual Result<audio::AudioStream> open_stream(const std::string& device_name, std::uint32_t sample_rate,
                                                 std::shared_ptr<RuntimeState> state) = 0;
};

class AlsaAudioEngine final : public AudioEngine {
 public:
  explicit AlsaAudioEngine(std::shared_ptr<audio::AudioHost> host) : host_(std::move(host)) {}

  Result<audio::AudioStream> open_stream(const std::string& device_name, std::uint32_t sample_rate,
                                         std::shared_ptr<RuntimeState> state) override;

 private:
  std::shared_ptr<audio::AudioHost> host_;
};

// The engine shared by every oscilloscope output, over the ALSA host.
std::shared_ptr<AudioEngine> shared_alsa_scope_engine();

}  // namespace quorvexia::dac::oscilloscope
