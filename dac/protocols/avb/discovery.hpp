// AvbDiscoverer: offers every sound card with at least 5 output channels as
// a DAC "avb:{slug of its name}:{duplicate index}", and turns a chosen one
// into an AvbBackend. The connect data carries how many same-named cards
// the scan saw, so that a stale positional index is refused at connect.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dac/discovery/discoverer.hpp"
#include "dac/protocols/avb/engine.hpp"

namespace quorvexia::dac::avb {

struct AvbConnectData final : ConnectData {
  AvbConnectData(AvbSelector selector, std::uint64_t same_named_count)
      : selector(std::move(selector)), same_named_count(same_named_count) {}
  AvbSelector selector;
  std::uint64_t same_named_count;
};

// Runs `discover` and logs what it found.
Result<std::vector<AvbSelector>> discover_with(
    const std::function<Result<std::vector<AvbSelector>>()>& discover);

class AvbDiscoverer final : public Discoverer {
 public:
  explicit AvbDiscoverer(std::shared_ptr<AudioEngine> engine) : engine_(std::move(engine)) {}

  DacType dac_type() const override { return DacFamily::Avb; }
  std::string prefix() const override { return "avb"; }
  std::vector<DiscoveredDevice> scan() override;
  Result<BackendKind> connect(std::unique_ptr<ConnectData> data) override;

 private:
  std::shared_ptr<AudioEngine> engine_;
};

// The built-in discoverer over a new ALSA engine; never none.
std::unique_ptr<Discoverer> make_avb_discoverer();

}  // namespace quorvexia::dac::avb
