// OscilloscopeDiscoverer: offers every sound-card output whose default
// configuration has at least 2 channels as a DAC "oscilloscope:{slug of its
// name}", and turns a chosen one into an OscilloscopeBackend (not yet
// connected). Keeps no state; each scan asks the host afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dac/audio/host.hpp"
#include "dac/discovery/discoverer.hpp"
#include "dac/protocols/oscilloscope/engine.hpp"

namespace quorvexia::dac::oscilloscope {

struct OscilloscopeConnectData final : ConnectData {
  OscilloscopeConnectData(std::string device_name, std::uint32_t sample_rate)
      : device_name(std::move(device_name)), sample_rate(sample_rate) {}
  std::string device_name;
  std::uint32_t sample_rate;
};

class OscilloscopeDiscoverer final : public Discoverer {
 public:
  OscilloscopeDiscoverer(std::shared_ptr<audio::AudioHost> host, std::shared_ptr<AudioEngine> engine)
      : host_(std::move(host)), engine_(std::move(engine)) {}

  DacType dac_type() const override { return DacFamily::Oscilloscope; }
  std::string prefix() const override { return "oscilloscope"; }
  std::vector<DiscoveredDevice> scan() override;
  Result<BackendKind> connect(std::unique_ptr<ConnectData> data) override;

 private:
  std::shared_ptr<audio::AudioHost> host_;
  std::shared_ptr<AudioEngine> engine_;
};

// The built-in discoverer over the ALSA host and the shared engine.
std::unique_ptr<Discoverer> make_oscilloscope_discoverer();

}  // namespace quorvexia::dac::oscilloscope
