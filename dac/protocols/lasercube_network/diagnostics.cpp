#include "dac/protocols/lasercube_network/diagnostics.hpp"

#include <fmt/format.h>

namespace quorvexia::dac::lasercube_network {

namespace {

template <class T>
std::string optional_text(const std::optional<T>& v) {
  if (!v) return "None";
  if constexpr (std::is_same_v<T, Duration>) {
    return "Some(" + duration_text(*v) + ")";
  } else {
    return fmt::format("Some({})", *v);
  }
}

}  // namespace

std::string LaserCubeNetworkDiagnostics::debug_string() const {
  return fmt::format(
      "LaserCubeNetworkDiagnostics {{ profile: {}, connection_type: {}, status: {}, connected: {}, "
      "communication_stale: {}, host_queue_len: {}, host_queue_capacity: {}, device_free_estimate: {}, "
      "device_buffered_estimate: {}, packets_sent: {}, samples_sent: {}, acks_received: {}, "
      "command_successes: {}, command_failures: {}, send_errors: {}, point_rate: {}, last_data_ack_sequence: "
      "{}, "
      "last_ack_free_space: {}, last_ack_rtt: {}, packet_errors: {}, last_ack_age: {}, last_full_info_age: "
      "{}, "
      "last_comms_age: {} }}",
      profile.debug_string(), connection_type.debug_string(), status.debug_string(), connected,
      communication_stale, host_queue_len, host_queue_capacity, device_free_estimate,
      device_buffered_estimate, packets_sent, samples_sent, acks_received, command_successes,
      command_failures, send_errors, point_rate, optional_text(last_data_ack_sequence),
      optional_text(last_ack_free_space), optional_text(last_ack_rtt), packet_errors,
      optional_text(last_ack_age), optional_text(last_full_info_age), optional_text(last_comms_age));
}

}  // namespace quorvexia::dac::lasercube_network
