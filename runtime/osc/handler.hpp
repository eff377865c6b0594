#pragma once

// The receiving half of the OSC input: the UDP socket the show thread reads
// without blocking, the events it turns every decoded message into, the
// newest argument values per address for the OSC input nodes of node graphs,
// and the incoming traffic log. Every bound is fixed (256 events, 1024
// addresses, 250 log records, 4096-byte datagrams), so a flood costs the same
// memory as a trickle.
//
// Thread ownership: the show thread only; other threads see the log and the
// latest values through snapshots.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "dac/net/udp.hpp"
#include "engine/graph/eval/eval_sources.hpp"
#include "engine/osc/packet.hpp"
#include "runtime/osc/debug.hpp"

namespace quorvexia::runtime {

// One incoming OSC message as the OSC processor resolves it. (Distinct from
// `OscEvent`, the newest value that control learning shows.)
struct OscValueEvent {
  std::string address;  // as received, case kept
  float value = 0.0f;   // the first numeric or boolean argument
  bool trigger = false;  // that argument is non-zero (NaN counts as non-zero)
  friend bool operator==(const OscValueEvent&, const OscValueEvent&) = default;
};
// A message without arguments: a query or an action.
struct OscNoArgsEvent {
  std::string address;
  friend bool operator==(const OscNoArgsEvent&, const OscNoArgsEvent&) = default;
};
// A message whose arguments are none of them numeric or boolean.
struct OscInvalidArgsEvent {
  std::string address;
  std::string args;  // strings quoted, others by their diagnostic text, joined with ", "
  friend bool operator==(const OscInvalidArgsEvent&, const OscInvalidArgsEvent&) = default;
};
using OscInputEvent = std::variant<OscValueEvent, OscNoArgsEvent, OscInvalidArgsEvent>;

const std::string& event_address(const OscInputEvent& e);

enum class OscInputState : std::uint8_t { Off, Listening, Failed };

class OscHandler {
 public:
  static constexpr std::size_t kMaxEvents = 256;
  static constexpr std::size_t kMaxAddresses = 1024;
  static constexpr std::size_t kBufferBytes = 4096;
  using LatestValues = std::unordered_map<std::string, engine::graph::OscInputValue>;

  OscHandler();

  // Unpacks bundles (their time tags ignored: everything acts at once),
  // updates the latest values and queues one event per message.
  void handle_packet(const engine::osc::Packet& packet);
  // Appends an incoming record to the traffic log.
  void log_incoming(std::string_view address, std::string args, OscDebugOutcome outcome);

  // Listens on the UDP port of every local IPv4 interface, keeping an open
  // socket already bound to that port. Failures are logged and leave the
  // input failed; a later call retries.
  void listen(std::uint16_t port);
  // Closes the socket and forgets the latest values; queued events and the
  // traffic log stay.
  void close();
  // Reads up to `max_datagrams` waiting datagrams without blocking, decodes
  // them and handles the packets in arrival order. Returns how many were read.
  std::size_t receive(std::size_t max_datagrams);

  // Takes every queued event, oldest first.
  std::deque<OscInputEvent> take_events();
  const std::deque<OscInputEvent>& events() const { return events_; }
  const LatestValues& latest_values() const { return latest_values_; }
  // The latest values as the clip runtime's OSC input nodes read them.
  engine::graph::OscValues snapshot() const;
  std::uint64_t message_counter() const { return message_counter_; }
  OscDebugLog& log() { return log_; }
  const OscDebugLog& log() const { return log_; }

  OscInputState state() const { return state_; }
  std::uint16_t port() const { return port_; }
  // The port the socket is bound to (differs from port() when that was 0).
  std::optional<std::uint16_t> bound_port() const;

 private:
  void update_latest(const std::string& address, std::vector<std::optional<float>> values);
  void push_event(OscInputEvent event);
  void handle_message(const engine::osc::Message& message);

  std::deque<OscInputEvent> events_;
  std::deque<std::string> recent_addresses_;  // oldest first
  OscDebugLog log_{kOscLogCapacity};
  std::vector<std::uint8_t> recv_buffer_;
  LatestValues latest_values_;
  std::uint64_t message_counter_ = 0;
  std::optional<::quorvexia::dac::net::UdpSocket> socket_;
  std::uint16_t port_ = 0;
  OscInputState state_ = OscInputState::Off;
  std::vector<engine::osc::Packet> received_;  // reused by receive()
};

}  // namespace quorvexia::runtime
