// UdpPeer: a scripted UDP peer on a loopback address for driver tests. It
// reads datagrams with a generous time-out (real sockets under a loaded
// machine) and answers when the test tells it to.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "dac/net/udp.hpp"

namespace quorvexia::dac::testing {

struct Received {
  std::vector<std::uint8_t> bytes;
  net::SocketAddress from;
};

// Long enough that a loaded machine never trips it; tests that expect
// nothing use short waits instead and assert nothing about timing.
inline constexpr Duration kGenerousWait = std::chrono::seconds(10);

class UdpPeer {
 public:
  explicit UdpPeer(net::SocketAddress bind_to = net::SocketAddress::v4(127, 0, 0, 1, 0))
      : socket_(net::UdpSocket::bind(bind_to).value()), address_(socket_.local_address().value()) {}

  const net::SocketAddress& address() const { return address_; }
  net::UdpSocket& socket() { return socket_; }

  std::optional<Received> receive(Duration wait = kGenerousWait) {
    (void)socket_.set_read_timeout(wait);
    std::vector<std::uint8_t> buffer(65535);
    auto got = socket_.recv_from(buffer);
    if (!got) return std::nullopt;
    buffer.resize(got->size);
    return Received{std::move(buffer), got->from};
  }

  void send_to(const std::vector<std::uint8_t>& bytes, const net::SocketAddress& to) {
    (void)socket_.send_to(bytes, to);
  }

 private:
  net::UdpSocket socket_;
  net::SocketAddress address_;
};

}  // namespace quorvexia::dac::testing
