// The discovery worker: the "dac-discovery" thread owns the device registry,
// scans it about every 3 s and offers each device list through a one-slot
// queue that the DAC manager reads without waiting. build_dac_discovery is
// the one way a registry is built from the enabled types and the virtual
// DAC settings (discovery, start jobs and reconnection all use it).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dac/device/enabled_types.hpp"
#include "dac/discovery/dac_discovery.hpp"
#include "dac/discovery/discovered_device.hpp"
#include "engine/util/channel.hpp"
#include "runtime/dac/virtual_dac.hpp"
#include "runtime/telemetry/usage_analytics.hpp"

namespace quorvexia::runtime::dac {

using DeviceList = std::vector<quorvexia::dac::DiscoveredDevice>;

// Built-in discoverers of the enabled families, plus the virtual DACs when
// both their settings are given and their type is enabled.
quorvexia::dac::DacDiscovery build_dac_discovery(const quorvexia::dac::EnabledDacTypes& enabled,
                                                 const std::optional<VirtualDacConfig>& virtual_dacs);

// How registries are built; tests substitute their own discoverers.
using DiscoveryBuilder = std::function<quorvexia::dac::DacDiscovery(const quorvexia::dac::EnabledDacTypes&,
                                                                    const std::optional<VirtualDacConfig>&)>;

struct ConfigureDiscovery {
  quorvexia::dac::EnabledDacTypes enabled_types;
  std::optional<VirtualDacConfig> virtual_dacs;
};

class DacDiscoveryWorker {
 public:
  struct Settings {
    quorvexia::dac::EnabledDacTypes enabled_types;
    std::optional<VirtualDacConfig> virtual_dacs;
    DiscoveryBuilder builder = build_dac_discovery;
    std::shared_ptr<telemetry::UsageAnalytics> analytics;
  };

  // Starts the "dac-discovery" thread; none when the system refused it.
  static std::optional<DacDiscoveryWorker> start(Settings settings);
  // A worker without a thread whose lists come from the returned sender.
  static std::pair<DacDiscoveryWorker, engine::Sender<DeviceList>> fed_by_hand();

  DacDiscoveryWorker(DacDiscoveryWorker&&) noexcept = default;
  DacDiscoveryWorker& operator=(DacDiscoveryWorker&&) noexcept;
  // Tells the thread to end without waiting for it.
  ~DacDiscoveryWorker();

  // The thread rebuilds its registry before its next scan; dropped silently
  // when the thread has ended.
  void configure(quorvexia::dac::EnabledDacTypes enabled, std::optional<VirtualDacConfig> virtual_dacs);

  engine::Receiver<DeviceList>& results() { return results_; }

 private:
  DacDiscoveryWorker(engine::Receiver<DeviceList> results, engine::Sender<ConfigureDiscovery> commands,
                     std::shared_ptr<std::atomic<bool>> running);
  void stop();

  engine::Receiver<DeviceList> results_;
  engine::Sender<ConfigureDiscovery> commands_;
  std::shared_ptr<std::atomic<bool>> running_;
};

}  // namespace quorvexia::runtime::dac
