// AudioEngine: the audio system as the multi-channel sound-card output uses
// it: find the qualifying outputs, resolve a stream configuration for one
// of them, and open its stream. AlsaAudioEngine does each under the host
// gate (HostAccess), so that no two of these driver calls overlap.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dac/audio/format.hpp"
#include "dac/audio/host_access.hpp"
#include "dac/protocols/avb/runtime.hpp"
#include "dac/protocols/avb/selection.hpp"

namespace quorvexia::dac::avb {

struct ResolvedStreamConfig {
  // Candidates whose normalised name equals the selector's, now.
  std::optional<std::uint64_t> same_named_count;
  audio::StreamConfig stream;
};

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;
  // The qualifying outputs, sorted, each with its duplicate index.
  virtual Result<std::vector<AvbSelector>> discover() = 0;
  virtual Result<ResolvedStreamConfig> resolve_stream_config(const AvbSelector& selector) = 0;
  // A playing stream whose data callback fills from `state`; releasing it
  // stops the stream under the host gate.
  virtual Result<audio::AudioStream> open_stream(const AvbSelector& selector,
                                                 const audio::StreamConfig& config,
                                                 std::shared_ptr<RuntimeState> state) = 0;
};

class AlsaAudioEngine final : public AudioEngine {
 public:
  // Over the process-wide ALSA gate unless another one is given.
  explicit AlsaAudioEngine(std::shared_ptr<audio::HostAccess> access = audio::alsa_host_access())
      : access_(std::move(access)) {}

  Result<std::vector<AvbSelector>> discover() override;
  Result<ResolvedStreamConfig> resolve_stream_config(const AvbSelector& selector) override;
  Result<audio::AudioStream> open_stream(const AvbSelector& selector, const audio::StreamConfig& config,
                                         std::shared_ptr<RuntimeState> state) override;

 private:
  std::shared_ptr<audio::HostAccess> access_;
};

// Builds and starts the output of `device`: the data callback fills from
// `state`, the error callback logs and marks a lost device in `state`.
// Formats other than I16, I32 and F32 fail with unsupported_output_config.
Result<audio::AudioStream> start_output(audio::OutputDevice& device, const audio::StreamConfig& config,
                                        std::shared_ptr<RuntimeState> state);

}  // namespace quorvexia::dac::avb
