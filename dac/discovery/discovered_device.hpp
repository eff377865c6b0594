// What discovery reports about one device: DiscoveredDeviceInfo (ids,
// names, where it was found) and DiscoveredDevice (one scan result with the
// caps and the connect data only its discoverer can read).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dac/device/capabilities.hpp"
#include "dac/net/ip_address.hpp"

namespace quorvexia::dac {

struct DiscoveredDeviceInfo {
  std::string stable_id;                     // "prefix:key", the same at every scan
  std::vector<std::string> alias_ids;        // older id forms; open_by_id takes them too
  std::string name;                          // display name
  std::optional<std::string> hostname;       // what a network device announces
  std::optional<std::string> usb_location;   // bus and address of a USB device
  std::optional<std::string> hardware_name;  // the device's own name, serial or audio name
  DacType dac_type;
  std::optional<std::uint16_t> ordinal;  // tells apart devices of one kind with one name
  std::optional<std::array<std::uint8_t, 6>> mac_address;
  std::optional<IpAddress> ip_address;  // where a network device answered from
  // The device says it is in use by another client: listed, not offered as free.
  bool busy = false;

  // An info with the three fields set, no aliases and every optional absent.
  static DiscoveredDeviceInfo make(DacType type, std::string stable_id, std::string name);
};

// Whatever a discoverer needs later to connect a device. Each discoverer
// derives its own type and recognises it again in connect().
struct ConnectData {
  virtual ~ConnectData() = default;
};

struct DiscoveredDevice {
  std::optional<std::size_t> discoverer_index;  // set by the registry's scan
  DiscoveredDeviceInfo info;
  DacCapabilities caps;  // the family's row unless the discoverer had better values
  std::unique_ptr<ConnectData> connect_data;

  // A device with no index and the family's caps.
  static DiscoveredDevice make(DiscoveredDeviceInfo info, std::unique_ptr<ConnectData> connect_data);

  DacInfo dac_info() const;
};

}  // namespace quorvexia::dac
