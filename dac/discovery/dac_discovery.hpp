// DacDiscovery: the registry of discoverers. It scans them in order, routes
// a discovered device back to the discoverer that found it and opens a
// device by its stable id. Used by one thread at a time; scans block that
// thread for the discoverers' listening times, so they never run on the show
// thread.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dac/device/enabled_types.hpp"
#include "dac/discovery/discoverer.hpp"

namespace quorvexia::dac {

class Dac;

// How the registry makes the built-in discoverer of one family. `make`
// returns null when the discoverer cannot work here (no USB context, no
// audio host); it is then left out without a message.
struct BuiltinDiscoverer {
  DacFamily family;
  std::unique_ptr<Discoverer> (*make)();
};

// The built-in discoverers this build has, one per family at most.
std::span<const BuiltinDiscoverer> builtin_discoverers();

class DacDiscovery {
 public:
  // The built-in discoverers of the enabled families, in family order
  // (Helios, EtherDream, Idn, LaserCubeNetwork, LaserCubeUsb, Oscilloscope,
  // Avb); Custom members have no effect. Never fails.
  explicit DacDiscovery(const EnabledDacTypes& enabled);
  // The same from an explicit table of built-in discoverers.
  DacDiscovery(const EnabledDacTypes& enabled, std::span<const BuiltinDiscoverer> builtins);

  DacDiscovery(DacDiscovery&&) noexcept;
  DacDiscovery& operator=(DacDiscovery&&) noexcept;
  ~DacDiscovery();

  // Appends a discoverer (its index is the former size). An empty or
  // already registered prefix is a programming error and stops the program.
  void register_discoverer(std::unique_ptr<Discoverer> discoverer);

  std::size_t size() const { return discoverers_.size(); }

  // Every discoverer in index order; each device carries its discoverer's index.
  std::vector<DiscoveredDevice> scan();

  // Hands the device's connect data to the discoverer that found it.
  Result<BackendKind> connect(DiscoveredDevice device);

  // Connects the device and returns it as a Dac whose caps are the driver's
  // and whose reconnect target is the device's stable id.
  Result<Dac> open_discovered(DiscoveredDevice device);

  // Scans the discoverer of the id's prefix (every discoverer for an id
  // without a colon) and opens the device reporting the id as its stable id
  // or an alias.
  Result<Dac> open_by_id(std::string_view id);

 private:
  std::vector<DiscoveredDevice> scan_one(std::size_t index);
  // Warns, once per registry and id, about stable ids that several devices report.
  void warn_ambiguous(const std::vector<DiscoveredDevice>& devices);

  std::vector<std::unique_ptr<Discoverer>> discoverers_;
  std::unordered_set<std::string> warned_ambiguous_;
};

}  // namespace quorvexia::dac
