#include "dac/protocols/lasercube_network/transport/state.hpp"

#include <algorithm>

#include "engine/util/numeric.hpp"

namespace quorvexia::dac::lasercube_network {

namespace {

std::optional<Duration> age(Instant now, const std::optional<Instant>& then) {
  if (!then) return std::nullopt;
  return now > *then ? now - *then : Duration::zero();
}

}  // namespace

std::uint64_t consumed_at(const TransportState& s, Instant t) {
  const double seconds = t > s.free_reference_at ? to_seconds(t - s.free_reference_at) : 0.0;
  return engine::saturating_cast<std::uint64_t>(static_cast<double>(s.point_rate) * seconds);
}

std::uint64_t free_at(const TransportState& s, Instant t) {
  return std::min(s.buffer_total, saturating_add(s.device_free_at_reference, consumed_at(s, t)));
}

SharedTransportState::SharedTransportState(const LaserCubeNetworkStatus& status,
                                           const ConnectionProfile& profile, const Clock& clock)
    : cell_(std::make_shared<engine::Guarded<TransportState>>()), clock_(&clock) {
  TransportState s;
  const Instant now = clock.now();
  s.status = status;
  s.profile = profile;
  s.connection_type = status.connection_type;
  s.packet_errors = status.packet_errors;
  s.connected = true;
  s.free_reference_at = now;
  s.last_full_info_at = now;
  s.last_comms_at = now;
  s.buffer_total = status.buffer_max ? status.buffer_max : 6000;
  s.device_free_at_reference = std::min(status.buffer_max, status.buffer_free);
  s.host_queue_capacity = std::max<std::uint64_t>(8 * profile.max_udp_samples_per_packet, 2 * s.buffer_total);
  const std::uint32_t max = status.point_rate_max ? status.point_rate_max : 30000;
  s.point_rate = status.point_rate ? std::min(status.point_rate, max) : startup_rate(status);
  cell_->set(std::move(s));
}

SharedTransportState SharedTransportState::idle(const ConnectionProfile& profile, const Clock& clock) {
  TransportState s;
  s.status = LaserCubeNetworkStatus::idle();
  s.profile = profile;
  s.free_reference_at = clock.now();
  s.device_free_at_reference = profile.buffer_total;
  s.buffer_total = profile.buffer_total;
  s.point_rate = 30000;
  s.connection_type = ConnectionType::unknown(0);
  return SharedTransportState(std::make_shared<engine::Guarded<TransportState>>(std::move(s)), clock);
}

std::uint64_t SharedTransportState::estimated_fullness(Instant now, std::uint32_t) const {
  auto s = lock();
  return saturating_add(s->buffer_total - free_at(*s, now), s->host_queue_len);
}

bool SharedTransportState::is_usable() const {
  auto s = lock();
  return s->connected && s->last_comms_at && clock_->now() - *s->last_comms_at <= kSilenceLimit;
}

LaserCubeNetworkDiagnostics SharedTransportState::diagnostics() const {
  auto s = lock();
  const Instant now = clock_->now();
  LaserCubeNetworkDiagnostics d;
  d.profile = s->profile;
  d.connection_type = s->connection_type;
  d.status = s->status;
  d.connected = s->connected;
  d.host_queue_len = s->host_queue_len;
  d.host_queue_capacity = s->host_queue_capacity;
  d.packets_sent = s->packets_sent;
  d.samples_sent = s->samples_sent;
  d.acks_received = s->acks_received;
  d.command_successes = s->command_successes;
  d.command_failures = s->command_failures;
  d.send_errors = s->send_errors;
  d.point_rate = s->point_rate;
  d.last_data_ack_sequence = s->last_data_ack_sequence;
  d.last_ack_free_space = s->last_ack_free_space;
  d.last_ack_rtt = s->last_ack_rtt;
  d.packet_errors = s->packet_errors;
  d.device_free_estimate = free_at(*s, now);
  d.device_buffered_estimate = s->buffer_total - d.device_free_estimate;
  d.last_ack_age = age(now, s->last_ack_at);
  d.last_full_info_age = age(now, s->last_full_info_at);
  d.last_comms_age = age(now, s->last_comms_at);
  d.communication_stale = s->last_comms_at ? now - *s->last_comms_at > kSilenceLimit : s->connected;
  return d;
}

HostQueueReservation::HostQueueReservation(HostQueueReservation&& other) noexcept
    : state_(std::move(other.state_)), count_(other.count_), committed_(other.committed_) {
  other.state_.reset();
}

HostQueueReservation::~HostQueueReservation() {
  if (!state_ || committed_) return;
  auto s = state_->lock();
  s->host_queue_len -= std::min(s->host_queue_len, count_);
}

}  // namespace quorvexia::dac::lasercube_network
