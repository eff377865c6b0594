#include "dac/protocols/lasercube_network/transport/worker.hpp"

#include <algorithm>
#include <chrono>

#include "engine/util/log.hpp"

namespace quorvexia::dac::lasercube_network {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& worker_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::lasercube_network::transport::worker");
  return l;
}

constexpr std::size_t kBatch = 32;
constexpr Duration kSpinWindow = 500us;
constexpr Duration kSleepSlice = 1ms;

std::uint64_t saturating_inc(std::uint64_t v, std::uint64_t by = 1) { return saturating_add(v, by); }

}  // namespace

TransportWorker::TransportWorker(WorkerParts parts)
    : parts_(std::move(parts)),
      clock_(&parts_.state.clock()),
      current_rate_(startup_rate(parts_.device.status)) {
  const Instant start = clock_->now();
  next_send_at_ = start;
  next_full_info_at_ = start + parts_.timings.poll_while_off;
  next_diagnostics_at_ = start + parts_.timings.diagnostics_interval;
}

void TransportWorker::send_command_twice(const Bytes& datagram) {
  (void)parts_.command_socket.send(datagram);
  (void)parts_.command_socket.send(datagram);
}

void TransportWorker::empty_queue() {
  queue_.clear();
  packet_points_.clear();
  parts_.state.lock()->host_queue_len = 0;
}

void TransportWorker::process_priority_commands() {
  for (std::size_t i = 0; i < kBatch; ++i) {
    auto message = parts_.priority.try_receive();
    PriorityCommand command;
    if (message) {
      command = *message;
    } else if (message.error() == engine::RecvError::Disconnected) {
      command = PriorityCommand{PriorityCommand::Kind::Shutdown, false, parts_.generation->load()};
    } else {
      return;
    }
    current_generation_ = command.generation;
    if (command.kind == PriorityCommand::Kind::SetOutput) {
      if (command.enabled) {
        next_full_info_at_ = clock_->now() + parts_.timings.poll_while_on;
        // A poll still unanswered was sent while the output was off.
        next_reply_predates_enable_ = poll_outstanding_;
      } else {
        empty_queue();
        next_full_info_at_ = clock_->now() + parts_.timings.poll_while_off;
      }
      output_intended_ = command.enabled;
      {
        auto s = parts_.state.lock();
        s->status.output_enabled = command.enabled;
        if (command.enabled) s->output_lost = false;
      }
      send_command_twice(set_output(command.enabled));
      continue;
    }
    empty_queue();
    output_intended_ = false;
    parts_.state.lock()->status.output_enabled = false;
    send_command_twice(set_output(false));
    if (command.kind == PriorityCommand::Kind::Shutdown) {
      running_ = false;
      return;
    }
  }
}

void TransportWorker::take_point_writes(Instant) {
  for (std::size_t i = 0; i < kBatch; ++i) {
    auto received = parts_.data.try_receive();
    if (!received) {
      if (received.error() == engine::RecvError::Disconnected) {
        empty_queue();
        running_ = false;
      }
      return;
    }
    TransportCommand& command = *received;
    if (command.generation != current_generation_ || command.generation != parts_.generation->load()) {
      continue;  // its reservation gives the samples back
    }
    if (command.pps != current_rate_) {
      const std::uint32_t max = [&] {
        const std::uint32_t m = parts_.state.lock()->status.point_rate_max;
        return m ? m : 30000u;
      }();
      const std::uint32_t rate = std::min(std::max<std::uint32_t>(command.pps, 1), max);
      const Bytes datagram = set_point_rate(rate);
      const bool sent = parts_.command_socket.send(datagram).has_value();
      const bool again = parts_.command_socket.send(datagram).has_value();
      if (sent && again) {
        current_rate_ = rate;
        auto s = parts_.state.lock();
        s->point_rate = rate;
        s->status.point_rate = rate;
      }
    }
    queue_.insert(queue_.end(), command.points.begin(), command.points.end());
    parts_.pool->give_back(std::move(command.points));
    command.reservation.commit();
  }
}

void TransportWorker::full_info_reply(Instant now, std::span<const std::uint8_t> datagram) {
  auto status = LaserCubeNetworkStatus::parse(datagram, parts_.device.addr.ip);
  if (!status) return;
  poll_outstanding_ = false;
  {
    auto s = parts_.state.lock();
    s->connection_type = status->connection_type;
    s->packet_errors = status->packet_errors;
    s->buffer_total = status->buffer_max ? status->buffer_max : 6000;
    s->device_free_at_reference = std::min<std::uint64_t>(status->buffer_free, s->buffer_total);
    if (status->point_rate != 0) {
      const std::uint32_t max = status->point_rate_max ? status->point_rate_max : 30000;
      s->point_rate = std::min(status->point_rate, max);
    }
    s->free_reference_at = now;
    s->last_full_info_at = now;
    s->last_comms_at = now;
    s->status = *status;
  }
  if (next_reply_predates_enable_) {
    next_reply_predates_enable_ = false;
    return;
  }
  if (status->output_enabled == output_intended_) return;
  if (!output_intended_) {
    if (worker_logger().enabled(engine::log::Level::Warn)) {
      worker_logger().warn(
          "LaserCube network: output intended OFF but device reports ON; re-sending set_output(false)");
    }
    send_command_twice(set_output(false));
    return;
  }
  // The device switched its output off (an open interlock, a reset). It
  // is never switched back on from here: light returns only on a new arm.
  worker_logger().warn("LaserCube network: device reports output OFF{}; output stays off until armed again",
                       status->interlock_enabled ? " with interlock OPEN" : "");
  output_intended_ = false;
  empty_queue();
  {
    auto s = parts_.state.lock();
    s->output_lost = true;
    s->status.output_enabled = false;
  }
  next_full_info_at_ = now + parts_.timings.poll_while_off;
  send_command_twice(set_output(false));
}

void TransportWorker::read_command_socket(Instant now, std::uint64_t& acks) {
  for (std::size_t i = 0; i < kBatch; ++i) {
    auto got = parts_.command_socket.recv(receive_buffer_);
    if (!got) return;
    const std::size_t n = *got;
    const auto d = std::span<const std::uint8_t>(receive_buffer_).first(n);
    if (n > 0 && d[0] == cmd::FullInfo) {
      full_info_reply(now, d);
      continue;
    }
    if (n <= 3) {
      if (n < 2) continue;
    } else if (d[0] == cmd::BufferAck && d[1] == 0) {
      apply_ack(now, std::nullopt, wire::le16(d, 2));
      ++acks;
      continue;
    }
    auto s = parts_.state.lock();
    if (d[1] == 0) {
      s->command_successes = saturating_inc(s->command_successes);
    } else {
      s->command_failures = saturating_inc(s->command_failures);
    }
    s->last_comms_at = now;
  }
}

void TransportWorker::read_data_socket(Instant now, std::uint64_t& acks) {
  for (std::size_t i = 0; i < kBatch; ++i) {
    auto got = parts_.data_socket.recv(receive_buffer_);
    if (!got) return;
    if (*got <= 3 || receive_buffer_[0] != cmd::BufferAck) continue;
    apply_ack(now, receive_buffer_[1], wire::le16(receive_buffer_, 2));
    ++acks;
  }
}

void TransportWorker::apply_ack(Instant now, std::optional<std::uint8_t> message, std::uint16_t free) {
  std::optional<Duration> rtt;
  if (message) {
    const std::uint8_t m = *message;
    if (sent_at_[m]) rtt = now - *sent_at_[m];
    sent_at_[m].reset();
    in_flight_[m] = 0;
    const std::optional<std::uint8_t> last = parts_.state.lock()->last_data_ack_sequence;
    if (last && static_cast<std::int8_t>(static_cast<std::uint8_t>(m - *last)) <= 0) {
      auto s = parts_.state.lock();
      s->last_comms_at = now;
      if (rtt) s->last_ack_rtt = rtt;
      return;
    }
    // Acknowledgements lost between the last one and this: played.
    for (std::uint8_t k = last ? static_cast<std::uint8_t>(*last + 1) : 0; k != m; ++k) {
      sent_at_[k].reset();
      in_flight_[k] = 0;
    }
  }
  std::uint64_t in_flight_total = 0;
  for (const std::uint16_t n : in_flight_) in_flight_total += n;
  auto s = parts_.state.lock();
  const std::uint64_t f = free > in_flight_total ? free - in_flight_total : 0;
  s->device_free_at_reference = std::min(s->buffer_total, f);
  s->free_reference_at = now;
  s->last_ack_free_space = free;
  s->last_ack_at = now;
  s->last_comms_at = now;
  if (message) {
    s->last_data_ack_sequence = *message;
    if (rtt) s->last_ack_rtt = rtt;
  }
}

void TransportWorker::send_packets(Instant now) {
  const ConnectionProfile& profile = parts_.device.profile;
  while (!queue_.empty()) {
    std::uint64_t buffered = 0;
    std::uint64_t room = 0;
    {
      auto s = parts_.state.lock();
      const std::uint64_t cutoff = std::min(profile.remote_buffer_cutoff, s->buffer_total);
      buffered =
          s->buffer_total > s->device_free_at_reference ? s->buffer_total - s->device_free_at_reference : 0;
      room = std::min<std::uint64_t>(cutoff > buffered ? cutoff - buffered : 0, queue_.size());
    }
    const std::size_t n = std::min<std::size_t>(profile.max_udp_samples_per_packet, queue_.size());
    if (room < n) {
      next_send_at_ = now + profile.wait_buffer_sleep;
      return;
    }
    packet_points_.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    bool sent = false;
    if (n <= kMaxSamplesPerPacket) {
      build_point_packet(message_number_, frame_number_, packet_points_, packet_bytes_);
      sent = parts_.data_socket.send(packet_bytes_).has_value();
    }
    if (!sent) {
      {
        auto s = parts_.state.lock();
        s->send_errors = saturating_inc(s->send_errors);
      }
      queue_.insert(queue_.begin(), packet_points_.begin(), packet_points_.end());
      packet_points_.clear();
      next_send_at_ = now + profile.wait_buffer_sleep;
      return;
    }
    packet_points_.clear();
    sent_at_[message_number_] = now;
    in_flight_[message_number_] = static_cast<std::uint16_t>(n);
    {
      auto s = parts_.state.lock();
      s->device_free_at_reference -= std::min<std::uint64_t>(s->device_free_at_reference, n);
      s->free_reference_at = now;
      s->host_queue_len -= std::min<std::uint64_t>(s->host_queue_len, n);
      s->packets_sent = saturating_inc(s->packets_sent);
      s->samples_sent = saturating_inc(s->samples_sent, n);
    }
    ++message_number_;
    ++frame_number_;
    if (buffered + n >= profile.remote_buffer_cutoff) {
      next_send_at_ = current_rate_ ? now + from_seconds(static_cast<double>(n) / current_rate_) : now;
      return;
    }
    next_send_at_ = now;
  }
}

std::optional<Instant> TransportWorker::pass(Instant now) {
  process_priority_commands();
  if (!running_) return std::nullopt;
  take_point_writes(now);
  process_priority_commands();
  if (!running_) return std::nullopt;

  std::uint64_t acks = 0;
  read_command_socket(now, acks);
  read_data_socket(now, acks);
  {
    auto s = parts_.state.lock();
    if (acks) s->acks_received = saturating_inc(s->acks_received, acks);
    // Re-base the estimate only on whole samples, so fractions keep adding up.
    if (const std::uint64_t consumed = consumed_at(*s, now); consumed > 0) {
      s->device_free_at_reference =
          std::min(s->buffer_total, saturating_add(s->device_free_at_reference, consumed));
      s->free_reference_at = now;
    }
  }

  if (now >= next_full_info_at_) {
    next_full_info_at_ =
        now + (output_intended_ ? parts_.timings.poll_while_on : parts_.timings.poll_while_off);
    if (parts_.command_socket.send(std::span(&cmd::FullInfo, 1))) {
      poll_outstanding_ = true;
    } else {
      auto s = parts_.state.lock();
      s->send_errors = saturating_inc(s->send_errors);
    }
  }

  if (current_generation_ == parts_.generation->load() && now >= next_send_at_ && !queue_.empty())
    send_packets(now);

  if (now >= next_diagnostics_at_) {
    next_diagnostics_at_ = now + parts_.timings.diagnostics_interval;
    if ((output_intended_ || !queue_.empty()) && worker_logger().enabled(engine::log::Level::Debug)) {
      worker_logger().debug("LaserCube network diagnostics: {}", parts_.state.diagnostics().debug_string());
    }
  }
  if (queue_.empty()) return now + parts_.device.profile.wait_buffer_sleep;
  return std::max(now, next_send_at_);
}

void TransportWorker::wait_until(Instant wake) {
  while (running_) {
    const Instant now = clock_->now();
    if (now >= wake) return;
    process_priority_commands();
    if (!running_) return;
    const Duration remaining = wake - clock_->now();
    if (remaining <= Duration::zero()) return;
    if (remaining > kSpinWindow) {
      clock_->sleep(std::min<Duration>(remaining - kSpinWindow, kSleepSlice));
    } else {
      clock_->yield_now();
    }
  }
}

void TransportWorker::finish() {
  send_command_twice(set_output(false));
  parts_.state.lock()->connected = false;
}

void TransportWorker::run() {
  while (running_) {
    const auto wake = pass(clock_->now());
    if (!wake) break;
    wait_until(*wake);
  }
  finish();
}

}  // namespace quorvexia::dac::lasercube_network
