// UdpSocket: the datagram socket of the network drivers and the IDN
// receiver: binding, broadcast, address and port reuse, non-blocking mode,
// read time-outs and connected sockets. A datagram longer than the buffer
// it is read into is cut to the buffer's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "dac/net/io_error.hpp"
#include "dac/net/socket.hpp"
#include "dac/net/socket_address.hpp"
#include "dac/time/clock.hpp"

namespace quorvexia::dac::net {

struct Datagram {
  std::size_t size = 0;
  SocketAddress from;
};

class UdpSocket {
 public:
  explicit UdpSocket(Socket socket) : socket_(std::move(socket)) {}

  // An unbound IPv4 socket (options can be set before binding).
  static IoResult<UdpSocket> open_v4();
  // A socket of the address's family bound to it.
  static IoResult<UdpSocket> bind(const SocketAddress& address);

  IoResult<> bind_to(const SocketAddress& address);
  IoResult<> set_broadcast(bool on);
  IoResult<> set_reuse_address(bool on);
  IoResult<> set_reuse_port(bool on);
  IoResult<> set_nonblocking(bool on);
  // None waits for ever; a zero or negative time waits the shortest time the
  // system allows.
  IoResult<> set_read_timeout(std::optional<Duration> timeout);
  // Fixes the peer: send() goes there and only its datagrams are received.
  IoResult<> connect(const SocketAddress& address);

  IoResult<std::size_t> send(std::span<const std::uint8_t> bytes);
  IoResult<std::size_t> send_to(std::span<const std::uint8_t> bytes, const SocketAddress& to);
  IoResult<std::size_t> recv(std::span<std::uint8_t> buffer);
  IoResult<Datagram> recv_from(std::span<std::uint8_t> buffer);

  IoResult<SocketAddress> local_address() const;
  int fd() const { return socket_.fd(); }

 private:
  Socket socket_;
};

// Shared by the UDP and TCP sockets.
IoResult<> set_flag_option(int fd, int level, int option, bool on);
IoResult<> set_time_option(int fd, int option, std::optional<Duration> timeout);
IoResult<> set_nonblocking_fd(int fd, bool on);
IoResult<SocketAddress> local_address_of(int fd);

}  // namespace quorvexia::dac::net
