#include "dac/protocols/lasercube_network/status.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "dac/net/socket_address.hpp"
#include "dac/protocols/byte_order.hpp"
#include "engine/json/error.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::dac::lasercube_network {

using namespace std::chrono_literals;

namespace {

net::IoError invalid(std::string text) {
  return net::IoError::make(net::IoErrorKind::InvalidData, std::move(text));
}

const char* flag(bool v) { return v ? "true" : "false"; }

}  // namespace

ConnectionType ConnectionType::from_code(std::uint8_t code) {
  if (code <= 3) return {static_cast<ConnectionTypeKind>(code), 0};
  return unknown(code);
}

std::string ConnectionType::debug_string() const {
  switch (kind) {
    case ConnectionTypeKind::EthernetServer:
      return "EthernetServer";
    case ConnectionTypeKind::WifiServer:
      return "WifiServer";
    case ConnectionTypeKind::EthernetClient:
      return "EthernetClient";
    case ConnectionTypeKind::WifiClient:
      return "WifiClient";
    case ConnectionTypeKind::Unknown:
      break;
  }
  return fmt::format("Unknown({})", code);
}

net::IoResult<LaserCubeNetworkStatus> LaserCubeNetworkStatus::parse(std::span<const std::uint8_t> b,
                                                                    const IpAddress& ip) {
  if (b.size() < kMinSize)
    return std::unexpected(invalid(fmt::format("unexpected full-info response length: {}", b.size())));
  if (b[0] != 0x77)
    return std::unexpected(invalid(fmt::format("unexpected full-info command: 0x{:02X}", b[0])));
  if (b[1] != 0)
    return std::unexpected(invalid(fmt::format("full-info command status was nonzero: {}", b[1])));
  if (b[2] != 0)
    return std::unexpected(invalid(fmt::format("unsupported full-info payload version: {}", b[2])));

  LaserCubeNetworkStatus s;
  s.ip = ip;
  s.firmware_major = b[3];
  s.firmware_minor = b[4];
  const std::uint8_t flags = b[5];
  s.output_enabled = (flags & 0x01) != 0;
  if (s.firmware_major >= 1 || s.firmware_minor >= 13) {
    s.interlock_enabled = (flags & 0x02) != 0;
    s.temperature_warning = (flags & 0x04) != 0;
    s.over_temperature = (flags & 0x08) != 0;
    s.packet_errors = static_cast<std::uint8_t>(flags >> 4);
  } else {
    s.interlock_enabled = (flags & 0x08) != 0;
    s.temperature_warning = (flags & 0x10) != 0;
    s.over_temperature = (flags & 0x20) != 0;
  }
  s.point_rate = wire::le32(b, 10);
  s.point_rate_max = wire::le32(b, 14);
  s.buffer_free = wire::le16(b, 19);
  s.buffer_max = wire::le16(b, 21);
  s.battery_percent = b[23];
  s.temperature_c = static_cast<std::int8_t>(b[24]);
  s.raw_connection_type = b[25];
  s.connection_type = ConnectionType::from_code(b[25]);
  for (std::size_t i = 26; i < 32; ++i) s.serial_number += fmt::format("{:02X}", b[i]);
  s.reported_ip = Ipv4Address{{b[32], b[33], b[34], b[35]}};
  s.model_number = b[37];
  const auto name = b.subspan(38, 26);
  const auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
  s.model_name = engine::to_utf8_lossy(std::string(name.begin(), end));
  return s;
}

LaserCubeNetworkStatus LaserCubeNetworkStatus::idle() {
  LaserCubeNetworkStatus s;
  s.point_rate_max = 30000;
  s.buffer_free = 6000;
  s.buffer_max = 6000;
  s.connection_type = ConnectionType::unknown(0);
  return s;
}

std::string LaserCubeNetworkStatus::debug_string() const {
  return fmt::format(
      "LaserCubeNetworkStatus {{ ip: {}, reported_ip: {}, payload_version: {}, firmware_major: {}, "
      "firmware_minor: {}, output_enabled: {}, interlock_enabled: {}, temperature_warning: {}, "
      "over_temperature: {}, packet_errors: {}, point_rate: {}, point_rate_max: {}, buffer_free: {}, "
      "buffer_max: {}, battery_percent: {}, temperature_c: {}, raw_connection_type: {}, connection_type: {}, "
      "serial_number: {}, model_number: {}, model_name: {} }}",
      net::ip_to_string(ip), reported_ip ? "Some(" + reported_ip->to_string() + ")" : std::string("None"),
      payload_version, firmware_major, firmware_minor, flag(output_enabled), flag(interlock_enabled),
      flag(temperature_warning), flag(over_temperature), packet_errors, point_rate, point_rate_max,
      buffer_free, buffer_max, battery_percent, temperature_c, raw_connection_type,
      connection_type.debug_string(), engine::json::quote_debug(serial_number), model_number,
      engine::json::quote_debug(model_name));
}

ConnectionProfile ConnectionProfile::for_status(const LaserCubeNetworkStatus& status) {
  ConnectionProfile p;
  p.buffer_total = status.buffer_max;
  switch (status.connection_type.kind) {
    case ConnectionTypeKind::WifiServer:
      p.source = ProfileSource::DesktopNetworkDefault;
      p.connection_type = status.connection_type;
      p.remote_buffer_cutoff = std::min<std::uint64_t>(status.buffer_max, 2000);
      p.wait_buffer_sleep = 4ms;
      p.max_udp_samples_per_packet = 140;
      return p;
    case ConnectionTypeKind::EthernetServer:
    case ConnectionTypeKind::EthernetClient:
    case ConnectionTypeKind::WifiClient:
      p.source = ProfileSource::DesktopNetworkDefault;
      p.connection_type = status.connection_type;
      break;
    case ConnectionTypeKind::Unknown:
      p.source = ProfileSource::UnknownConservative;
      p.connection_type = ConnectionType::unknown(0);
      break;
  }
  p.remote_buffer_cutoff = std::min<std::uint64_t>(status.buffer_max, 1800);
  p.wait_buffer_sleep = 6ms;
  p.max_udp_samples_per_packet = 80;
  return p;
}

std::string ConnectionProfile::debug_string() const {
  return fmt::format(
      "ConnectionProfile {{ source: {}, connection_type: {}, remote_buffer_cutoff: {}, wait_buffer_sleep: "
      "{}, "
      "max_udp_samples_per_packet: {}, buffer_total: {} }}",
      source == ProfileSource::DesktopNetworkDefault ? "DesktopNetworkDefault" : "UnknownConservative",
      connection_type.debug_string(), remote_buffer_cutoff, duration_text(wait_buffer_sleep),
      max_udp_samples_per_packet, buffer_total);
}

}  // namespace quorvexia::dac::lasercube_network
