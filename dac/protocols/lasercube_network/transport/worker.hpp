// TransportWorker: the body of a LaserCube connection's
// "lasercube-network-transport" thread, the only user of its two sockets.
// Each pass takes control messages and point writes, reads command replies,
// status replies and buffer acknowledgements, keeps the shared buffer
// estimate current, polls the status, sends point packets paced by the
// connection profile and keeps the device's output as the caller wants it;
// then it sleeps precisely until its next deadline.
//
// The output is never switched back on behind the user's back: a status
// showing it off while it is meant to be on marks the output lost, and only
// a new arm enables it again.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "dac/net/udp.hpp"
#include "dac/protocols/lasercube_network/transport/commands.hpp"
#include "engine/util/channel.hpp"

namespace quorvexia::dac::lasercube_network {

struct WorkerParts {
  AddressedDevice device;
  net::UdpSocket command_socket;  // connected, non-blocking
  net::UdpSocket data_socket;     // connected, non-blocking
  SharedTransportState state;
  std::shared_ptr<std::atomic<std::uint64_t>> generation;
  std::shared_ptr<PointBufferPool> pool;
  engine::Receiver<TransportCommand> data;
  engine::Receiver<PriorityCommand> priority;
  TransportTimings timings;
};

class TransportWorker {
 public:
  explicit TransportWorker(WorkerParts parts);

  // Passes until told to stop, then switches the output off and ends.
  void run();

  // One pass at `now` (steps up to the wake-up moment); none when the
  // worker must end.
  std::optional<Instant> pass(Instant now);
  // Sleeps in slices of at most 1 ms and yields through the last 500 µs,
  // looking at control messages between slices.
  void wait_until(Instant wake);
  // Output off twice, the connection marked ended.
  void finish();

  void process_priority_commands();
  // A buffer acknowledgement: with a message number from the data port,
  // without one from the command port.
  void apply_ack(Instant now, std::optional<std::uint8_t> message, std::uint16_t free);

  bool running() const { return running_; }
  std::size_t queued() const { return queue_.size(); }
  Instant next_send_at() const { return next_send_at_; }
  bool output_intended() const { return output_intended_; }

 private:
  void send_command_twice(const Bytes& datagram);
  void empty_queue();
  void take_point_writes(Instant now);
  void read_command_socket(Instant now, std::uint64_t& acks);
  void read_data_socket(Instant now, std::uint64_t& acks);
  void full_info_reply(Instant now, std::span<const std::uint8_t> datagram);
  void send_packets(Instant now);

  WorkerParts parts_;
  const Clock* clock_;
  std::deque<Point> queue_;
  std::vector<Point> packet_points_;
  Bytes packet_bytes_;
  Instant next_send_at_;
  Instant next_full_info_at_;
  Instant next_diagnostics_at_;
  std::array<std::optional<Instant>, 256> sent_at_{};
  std::array<std::uint16_t, 256> in_flight_{};
  std::uint64_t current_generation_ = 0;
  std::array<std::uint8_t, 1500> receive_buffer_{};
  std::uint32_t current_rate_;
  bool output_intended_ = false;
  bool running_ = true;
  std::uint8_t message_number_ = 0;
  std::uint8_t frame_number_ = 0;
  // A status poll not yet answered, and whether the next reply answers a
  // poll sent before the output was enabled (it then proves nothing).
  bool poll_outstanding_ = false;
  bool next_reply_predates_enable_ = false;
};

}  // namespace quorvexia::dac::lasercube_network
