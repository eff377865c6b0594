// Dac: an opened DAC (a driver with its descriptor) and how to find it again
// after it was lost. Dac::start_frame_session turns it into a running frame
// session.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dac/discovery/dac_discovery.hpp"

namespace quorvexia::dac {

class FrameSession;
struct FrameSessionConfig;

using DiscoveryFactory = std::function<DacDiscovery()>;

struct ReconnectTarget {
  std::string device_id;  // the stable id to look for with open_by_id
  // Makes the registry to look in; without one, reconnection builds one
  // over every built-in family.
  DiscoveryFactory discovery_factory;
};

class Dac {
 public:
  std::optional<BackendKind> backend;  // absent once handed to a session
  DacInfo info;
  std::optional<ReconnectTarget> reconnect_target;

  // Reconnection will look for this device in registries made by `factory`
  // (the device's id is the target when there was none yet).
  Dac with_discovery_factory(DiscoveryFactory factory) &&;

  // Checks the driver against the settings, connects it with its output
  // closed and starts the session's scheduler thread. The Dac is used up
  // whatever the outcome. Defined with the frame session.
  Result<FrameSession> start_frame_session(FrameSessionConfig config) &&;
};

// Opens a device by its stable id from a registry over every built-in family.
Result<Dac> open_device(std::string_view id);
// Opens a device by its stable id from a registry made by `factory`, which
// reconnection then uses too.
Result<Dac> open_device_with(DiscoveryFactory factory, std::string_view id);

}  // namespace quorvexia::dac
