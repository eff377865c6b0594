// Discoverer: the interface of one DAC family's discovery, which the
// registry (DacDiscovery) holds, scans and routes connections to.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dac/backend/backend_kind.hpp"
#include "dac/discovery/discovered_device.hpp"

namespace quorvexia::dac {

class Discoverer {
 public:
  virtual ~Discoverer() = default;

  virtual DacType dac_type() const = 0;
  // The stable-id prefix; never empty, unique within a registry.
  virtual std::string prefix() const = 0;
  // The devices found now, with discoverer_index absent. Failures go to the
  // log; a scan returns what it found.
  virtual std::vector<DiscoveredDevice> scan() = 0;
  // Opens a device from connect data this discoverer made; foreign data
  // fails with misrouted_connect_data.
  virtual Result<BackendKind> connect(std::unique_ptr<ConnectData> data) = 0;
};

// "internal: connect data for {} routed to wrong discoverer (registry
// invariant violation)", {} being the discoverer's routing label.
Error misrouted_connect_data(std::string_view label);

// Turns a device name into the key part of a stable id: ASCII letters
// (lower-cased) and digits kept, every run of anything else one "-", no "-"
// at either end; empty when the name has no ASCII letter or digit.
std::string slugify_device_id(std::string_view name);

}  // namespace quorvexia::dac
