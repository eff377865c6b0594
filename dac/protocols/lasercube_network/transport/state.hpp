// What a LaserCube connection's caller thread and its transport worker
// share: the device as discovered (AddressedDevice), the mutex-guarded
// TransportState (newest status, inputs of the device-buffer estimate,
// host-queue accounting, counters, times), SharedTransportState around it,
// which is also the driver's buffer estimator, and HostQueueReservation, a
// claim on host-queue space that gives it back unless committed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "dac/backend/estimator.hpp"
#include "dac/net/socket_address.hpp"
#include "dac/protocols/lasercube_network/diagnostics.hpp"
#include "dac/protocols/lasercube_network/protocol.hpp"
#include "engine/util/guarded.hpp"

namespace quorvexia::dac::lasercube_network {

struct AddressedDevice {
  LaserCubeNetworkStatus status;
  ConnectionProfile profile;
  net::SocketAddress addr;  // where the full-info reply came from
  std::uint16_t command_port = kCommandPort;
  std::uint16_t data_port = kDataPort;
};

struct TransportState {
  LaserCubeNetworkStatus status;
  ConnectionProfile profile;
  Instant free_reference_at{};
  std::optional<Duration> last_ack_rtt;
  std::optional<Instant> last_ack_at;
  std::optional<Instant> last_full_info_at;
  std::optional<Instant> last_comms_at;
  std::uint64_t host_queue_len = 0;
  std::uint64_t host_queue_capacity = 0;
  std::uint64_t device_free_at_reference = 0;
  std::uint64_t buffer_total = 0;
  std::uint64_t packets_sent = 0;
  std::uint64_t samples_sent = 0;
  std::uint64_t acks_received = 0;
  std::uint64_t command_successes = 0;
  std::uint64_t command_failures = 0;
  std::uint64_t send_errors = 0;
  std::optional<std::uint16_t> last_ack_free_space;
  std::uint32_t point_rate = 0;
  std::optional<std::uint8_t> last_data_ack_sequence;
  ConnectionType connection_type;
  bool connected = false;
  std::uint8_t packet_errors = 0;
  // The device turned its output off while it was meant to be on (an open
  // interlock, a power glitch); writes fail until the user arms again.
  bool output_lost = false;
};

// Samples the device has played since the reference moment, at its rate.
std::uint64_t consumed_at(const TransportState& s, Instant t);
// Free slots in the device buffer at `t`, never above its size.
std::uint64_t free_at(const TransportState& s, Instant t);

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a + b < a ? UINT64_MAX : a + b;
}

// Silence after which a connection is no longer usable.
inline constexpr Duration kSilenceLimit = std::chrono::seconds(6);

class SharedTransportState final : public BufferEstimator {
 public:
  // A connection's state from its discovered status and profile.
  SharedTransportState(const LaserCubeNetworkStatus& status, const ConnectionProfile& profile,
                       const Clock& clock);
  // The state of a backend without a connection: it estimates an empty buffer.
  static SharedTransportState idle(const ConnectionProfile& profile, const Clock& clock);

  engine::Guarded<TransportState>::Guard lock() const { return cell_->lock(); }
  const Clock& clock() const { return *clock_; }

  // The buffered estimate at `now` plus the host queue; the rate argument
  // is not used (the state's own rate is).
  std::uint64_t estimated_fullness(Instant now, std::uint32_t pps) const override;
  LaserCubeNetworkDiagnostics diagnostics() const;
  // Connected and heard from within the last 6 s.
  bool is_usable() const;

 private:
  SharedTransportState(std::shared_ptr<engine::Guarded<TransportState>> cell, const Clock& clock)
      : cell_(std::move(cell)), clock_(&clock) {}

  std::shared_ptr<engine::Guarded<TransportState>> cell_;
  const Clock* clock_;
};

class HostQueueReservation {
 public:
  HostQueueReservation(SharedTransportState state, std::uint64_t count)
      : state_(std::move(state)), count_(count) {}
  HostQueueReservation(HostQueueReservation&& other) noexcept;
  HostQueueReservation& operator=(HostQueueReservation&&) = delete;
  ~HostQueueReservation();

  void commit() { committed_ = true; }
  std::uint64_t count() const { return count_; }

 private:
  std::optional<SharedTransportState> state_;
  std::uint64_t count_ = 0;
  bool committed_ = false;
};

}  // namespace quorvexia::dac::lasercube_network
