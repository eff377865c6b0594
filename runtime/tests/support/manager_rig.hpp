// A DacManager whose device lists the test hands in, and device lists of
// virtual DACs to hand in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dac/discovery/discovered_device.hpp"
#include "runtime/dac/connection.hpp"
#include "support/recording_analytics.hpp"

namespace quorvexia::runtime::testing {

struct ManagerRig {
  std::unique_ptr<runtime::dac::DacManager> manager;
  engine::Sender<runtime::dac::DeviceList> lists;
  std::shared_ptr<RecordingAnalytics> analytics;
};

// Registries with no built-in discoverer, so no test scans the network or
// the USB bus: only virtual DACs, when configured.
inline quorvexia::dac::DacDiscovery offline_discovery(
    const quorvexia::dac::EnabledDacTypes& enabled, const std::optional<runtime::dac::VirtualDacConfig>& v) {
  quorvexia::dac::DacDiscovery discovery(quorvexia::dac::EnabledDacTypes::none());
  if (v && enabled.is_enabled(runtime::dac::virtual_dac_type())) {
    discovery.register_discoverer(std::make_unique<runtime::dac::VirtualDiscoverer>(*v));
  }
  return discovery;
}

// `own_builder`: keep the options' discovery builder instead of the offline one.
inline ManagerRig manager_rig(runtime::dac::DacManagerOptions options = {}, bool own_builder = false) {
  if (!own_builder) options.discovery_builder = offline_discovery;
  auto [worker, lists] = runtime::dac::DacDiscoveryWorker::fed_by_hand();
  auto analytics = std::make_shared<RecordingAnalytics>();
  options.discovery_worker.emplace(std::move(worker));
  options.analytics = analytics;
  options.enabled_types.enable(runtime::dac::virtual_dac_type());
  return ManagerRig{runtime::dac::DacManager::discovering(std::move(options)), std::move(lists), analytics};
}

inline quorvexia::dac::DiscoveredDevice listed_device(
    std::string id, quorvexia::dac::DacType type = runtime::dac::virtual_dac_type()) {
  auto info = quorvexia::dac::DiscoveredDeviceInfo::make(type, id, "Listed " + id);
  return quorvexia::dac::DiscoveredDevice::make(std::move(info), nullptr);
}

inline runtime::dac::DeviceList device_list(const std::vector<std::string>& ids) {
  runtime::dac::DeviceList list;
  for (const auto& id : ids) list.push_back(listed_device(id));
  return list;
}

}  // namespace quorvexia::runtime::testing
