#include "dac/discovery/discovered_device.hpp"

#include <fmt/format.h>

#include "dac/discovery/discoverer.hpp"

namespace quorvexia::dac {

DiscoveredDeviceInfo DiscoveredDeviceInfo::make(DacType type, std::string stable_id, std::string name) {
  DiscoveredDeviceInfo info;
  info.stable_id = std::move(stable_id);
  info.name = std::move(name);
  info.dac_type = std::move(type);
  return info;
}

DiscoveredDevice DiscoveredDevice::make(DiscoveredDeviceInfo info,
                                        std::unique_ptr<ConnectData> connect_data) {
  DiscoveredDevice device;
  device.caps = caps_for_dac_type(info.dac_type);
  device.info = std::move(info);
  device.connect_data = std::move(connect_data);
  return device;
}

DacInfo DiscoveredDevice::dac_info() const { return DacInfo{info.stable_id, info.name, info.dac_type, caps}; }

Error misrouted_connect_data(std::string_view label) {
  return Error::invalid_config(fmt::format(
      "internal: connect data for {} routed to wrong discoverer (registry invariant violation)", label));
}

std::string slugify_device_id(std::string_view name) {
  // Every byte of a non-ASCII character, and every blank, is "anything
  // else", so splitting at white space first would change nothing.
  std::string slug;
  bool pending_dash = false;
  for (const char c : name) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool digit = c >= '0' && c <= '9';
    if (!(lower || upper || digit)) {
      pending_dash = !slug.empty();
      continue;
    }
    if (pending_dash) slug += '-';
    pending_dash = false;
    slug += upper ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return slug;
}

}  // namespace quorvexia::dac
