// The audio host as the sound-card laser outputs see it: AudioHost lists
// output devices, OutputDevice tells its configurations and builds output
// streams, and a RunningAudioStream keeps a started stream playing until it
// is released. Each stream runs its callbacks on a thread of its own: the
// data callback fills every buffer the device asks for (it must not block
// or allocate), the error callback hears of under-runs and lost devices.
// ALSA implements these (alsa.hpp); tests put a fake host in its place.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "dac/audio/format.hpp"

namespace quorvexia::dac::audio {

// One buffer to fill: interleaved frames in the stream's sample format.
using OutputBuffer = std::variant<std::span<std::int16_t>, std::span<std::int32_t>, std::span<float>>;

struct StreamError {
  std::string text;
  bool device_gone = false;  // the device is no longer available
};

struct StreamCallbacks {
  std::function<void(OutputBuffer)> data;
  std::function<void(const StreamError&)> error;
};

// A failure of the audio host, in the host's own words.
using HostResult = std::expected<void, std::string>;
template <class T>
using HostValue = std::expected<T, std::string>;

// Releasing it stops the stream and frees the device. Movable between
// threads; released on any thread.
class RunningAudioStream {
 public:
  virtual ~RunningAudioStream() = default;
};
using AudioStream = std::unique_ptr<RunningAudioStream>;

// A built stream that has not played yet.
class OutputStream : public RunningAudioStream {
 public:
  virtual HostResult play() = 0;
};

class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  virtual HostValue<std::string> name() const = 0;
  // In the host's order; empty when the query fails.
  virtual std::vector<OutputConfigRange> output_config_ranges() = 0;
  // None when the device has none or the query fails.
  virtual std::optional<DefaultOutputConfig> default_output_config() = 0;
  // A stream of `config` at the device's default buffer size, not yet
  // playing. Only I16, I32 and F32 can be built.
  virtual HostValue<std::unique_ptr<OutputStream>> build_output_stream(const StreamConfig& config,
                                                                       StreamCallbacks callbacks) = 0;
};

class AudioHost {
 public:
  virtual ~AudioHost() = default;
  // The devices that support output (at least one output configuration), in
  // the host's order.
  virtual HostValue<std::vector<std::unique_ptr<OutputDevice>>> output_devices() = 0;
};

}  // namespace quorvexia::dac::audio
