// TcpStream: a connected TCP socket with a bounded connect, no-delay, and
// read and write time-outs. Writes never raise SIGPIPE; a closed peer is a
// ConnectionReset error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "dac/net/io_error.hpp"
#include "dac/net/socket.hpp"
#include "dac/net/socket_address.hpp"
#include "dac/time/clock.hpp"

namespace quorvexia::dac::net {

class TcpStream {
 public:
  explicit TcpStream(Socket socket) : socket_(std::move(socket)) {}

  // Connects within `timeout`; a refused or unreachable peer fails at once,
  // a silent one with TimedOut.
  static IoResult<TcpStream> connect(const SocketAddress& address, Duration timeout);

  IoResult<> set_nodelay(bool on);
  IoResult<> set_read_timeout(std::optional<Duration> timeout);
  IoResult<> set_write_timeout(std::optional<Duration> timeout);

  // One read; 0 means the peer closed the connection.
  IoResult<std::size_t> read(std::span<std::uint8_t> buffer);
  // Writes every byte (retrying partial writes and interruptions).
  IoResult<> write_all(std::span<const std::uint8_t> bytes);

  IoResult<SocketAddress> local_address() const;
  int fd() const { return socket_.fd(); }

 private:
  Socket socket_;
};

}  // namespace quorvexia::dac::net
