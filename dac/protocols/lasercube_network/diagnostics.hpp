// LaserCubeNetworkDiagnostics: a snapshot of one LaserCube connection
// (profile, newest status, buffer estimates, counters and ages) that the
// transport worker logs at debug level.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dac/protocols/lasercube_network/status.hpp"

namespace quorvexia::dac::lasercube_network {

struct LaserCubeNetworkDiagnostics {
  ConnectionProfile profile;
  ConnectionType connection_type;
  LaserCubeNetworkStatus status;
  bool connected = false;
  bool communication_stale = false;
  std::uint64_t host_queue_len = 0;
  std::uint64_t host_queue_capacity = 0;
  std::uint64_t device_free_estimate = 0;
  std::uint64_t device_buffered_estimate = 0;
  std::uint64_t packets_sent = 0;
  std::uint64_t samples_sent = 0;
  std::uint64_t acks_received = 0;
  std::uint64_t command_successes = 0;
  std::uint64_t command_failures = 0;
  std::uint64_t send_errors = 0;
  std::uint32_t point_rate = 0;
  std::optional<std::uint8_t> last_data_ack_sequence;
  std::optional<std::uint16_t> last_ack_free_space;
  std::optional<Duration> last_ack_rtt;
  std::uint8_t packet_errors = 0;
  std::optional<Duration> last_ack_age;
  std::optional<Duration> last_full_info_age;
  std::optional<Duration> last_comms_age;

  std::string debug_string() const;
};

}  // namespace quorvexia::dac::lasercube_network
