// The LaserCube's status as its full-info reply tells it
// (LaserCubeNetworkStatus), how the device is attached (ConnectionType), and
// the pacing profile chosen for it (ConnectionProfile).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dac/net/io_error.hpp"
#include "dac/net/ip_address.hpp"
#include "dac/time/clock.hpp"

namespace quorvexia::dac::lasercube_network {

enum class ConnectionTypeKind : std::uint8_t {
  EthernetServer,
  WifiServer,
  EthernetClient,
  WifiClient,
  Unknown
};

struct ConnectionType {
  ConnectionTypeKind kind = ConnectionTypeKind::Unknown;
  std::uint8_t code = 0;  // Unknown only

  // 0-3 the four kinds, 4 and above Unknown with the code.
  static ConnectionType from_code(std::uint8_t code);
  static ConnectionType unknown(std::uint8_t code) { return {ConnectionTypeKind::Unknown, code}; }
  std::string debug_string() const;  // "WifiServer", "Unknown(7)"
  friend bool operator==(const ConnectionType&, const ConnectionType&) = default;
};

struct LaserCubeNetworkStatus {
  static constexpr std::size_t kMinSize = 64;

  IpAddress ip = Ipv4Address{};  // where the reply came from
  std::optional<Ipv4Address> reported_ip;
  std::uint8_t payload_version = 0;
  std::uint8_t firmware_major = 0;
  std::uint8_t firmware_minor = 0;
  bool output_enabled = false;
  bool interlock_enabled = false;
  bool temperature_warning = false;
  bool over_temperature = false;
  std::uint8_t packet_errors = 0;
  std::uint32_t point_rate = 0;
  std::uint32_t point_rate_max = 0;
  std::uint16_t buffer_free = 0;
  std::uint16_t buffer_max = 0;
  std::uint8_t battery_percent = 0;
  std::int8_t temperature_c = 0;
  std::uint8_t raw_connection_type = 0;
  ConnectionType connection_type;
  std::string serial_number;  // 12 upper-case hexadecimal digits
  std::uint8_t model_number = 0;
  std::string model_name;

  // Refuses a short, foreign, failed or newer-version reply with an
  // invalid-data error; bytes past 64 are ignored.
  static net::IoResult<LaserCubeNetworkStatus> parse(std::span<const std::uint8_t> bytes,
                                                     const IpAddress& ip);
  // The status of a backend before any traffic: every field empty except a
  // 6000-sample buffer and a 30000 pps ceiling.
  static LaserCubeNetworkStatus idle();
  std::string debug_string() const;
};

enum class ProfileSource : std::uint8_t { DesktopNetworkDefault, UnknownConservative };

struct ConnectionProfile {
  ProfileSource source = ProfileSource::UnknownConservative;
  ConnectionType connection_type;
  // Device fill level up to which samples go out unpaced; also sent to the
  // device as its buffer threshold.
  std::uint64_t remote_buffer_cutoff = 0;
  // The wait before retrying when the device has no room or a send failed.
  Duration wait_buffer_sleep{};
  // Samples per point packet; also the driver's largest write.
  std::uint64_t max_udp_samples_per_packet = 0;
  std::uint64_t buffer_total = 0;

  static ConnectionProfile for_status(const LaserCubeNetworkStatus& status);
  std::string debug_string() const;
};

}  // namespace quorvexia::dac::lasercube_network
