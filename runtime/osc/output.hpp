#pragma once

// The sending half of OSC: one UDP socket to the configured host and port
// for feedback and query replies, the echo-suppression table that keeps a
// value from being sent straight back to the surface that is moving it, and
// the outgoing traffic log.
//
// The destination is resolved once per `enable`, on a worker thread when it
// is a host name, and every send goes to that cached address from a
// non-blocking socket: a send never waits on a name look-up or a full socket
// buffer. A send while the name is still being looked up, or one the socket
// cannot take at once, is logged as a failed send.
//
// Thread ownership: the show thread only (the look-up worker touches nothing
// but its own shared result slot).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <vector>

#include "dac/net/io_error.hpp"
#include "dac/net/socket_address.hpp"
#include "dac/net/udp.hpp"
#include "engine/osc/packet.hpp"
#include "runtime/osc/debug.hpp"

namespace quorvexia::runtime {

// Turns a host name and port into a socket address; may block.
class HostResolver {
 public:
  virtual ~HostResolver() = default;
  virtual ::quorvexia::dac::net::IoResult<::quorvexia::dac::net::SocketAddress> resolve(const std::string& host, std::uint16_t port) = 0;
};
// The system's resolver: the first IPv4 address of the name.
std::shared_ptr<HostResolver> system_host_resolver();

class OscOutputHandler {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  // A bundle holds at most this many messages; longer lists go in several.
  static constexpr std::size_t kBundleMessages = 12;
  // Above this many suppression entries, a send first drops the expired ones.
  static constexpr std::size_t kSuppressedCleanupAbove = 100;

  explicit OscOutputHandler(std::shared_ptr<HostResolver> resolver = system_host_resolver());
  ~OscOutputHandler();
  OscOutputHandler(const OscOutputHandler&) = delete;
  OscOutputHandler& operator=(const OscOutputHandler&) = delete;

  // Sets the destination and opens the socket; an open socket to the same
  // destination is kept as it is.
  void enable(std::string host, std::uint16_t port);
  // Closes the socket and forgets every suppression entry.
  void disable();

  void send_float(std::string_view address, float value);
  void send_string(std::string_view address, std::string_view text);
  // Sends without consulting the suppression table (toggles, actions,
  // query replies).
  void send_float_inner(std::string_view address, float value);
  // Sends the messages in bundles of at most 12, time tag "immediately",
  // with one traffic record for the whole call.
  void send_bundle(std::span<const engine::osc::Message> messages);

  bool is_suppressed(std::string_view address) const;
  void cleanup_suppressed();
  void suppress(std::string_view address, Instant until);
  std::size_t suppressed_count() const { return suppressed_.size(); }

  OscDebugLog& log() { return log_; }
  bool is_open() const { return socket_.has_value(); }
  const std::string& host() const { return host_; }
  std::uint16_t port() const { return port_; }

  struct Lookup;  // a destination being resolved (shared with its worker)

 private:
  void send_message(std::string_view address, engine::osc::Argument arg, std::string args_text);
  ::quorvexia::dac::net::IoResult<> send_bytes(std::span<const std::uint8_t> bytes);
  void record(std::string_view address, std::string args, OscOutcomeKind outcome);

  std::shared_ptr<HostResolver> resolver_;
  std::string host_ = "127.0.0.1";
  OscDebugLog log_{kOscLogCapacity};
  struct AddressHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  // Looked up by the address as given, without copying it.
  std::unordered_map<std::string, Instant, AddressHash, std::equal_to<>> suppressed_;
  std::optional<::quorvexia::dac::net::UdpSocket> socket_;
  std::uint16_t port_ = 9000;
  std::shared_ptr<Lookup> lookup_;
  std::optional<::quorvexia::dac::net::SocketAddress> destination_;
  std::vector<std::uint8_t> encoded_;  // reused for every send
};

}  // namespace quorvexia::runtime
