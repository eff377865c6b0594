#include "dac/net/tcp.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "dac/net/udp.hpp"

namespace quorvexia::dac::net {

IoResult<TcpStream> TcpStream::connect(const SocketAddress& address, Duration timeout) {
  Socket socket(::socket(address.is_v4() ? AF_INET : AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return std::unexpected(IoError::last());
  if (auto r = set_nonblocking_fd(socket.fd(), true); !r) return std::unexpected(std::move(r.error()));

  sockaddr_storage storage{};
  const socklen_t length = to_sockaddr(address, storage);
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&storage), length) != 0) {
    if (errno != EINPROGRESS) return std::unexpected(IoError::last());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::unexpected(IoError::from_errno(ETIMEDOUT));
      pollfd pfd{socket.fd(), POLLOUT, 0};
      const int ready = ::poll(&pfd, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1 << 30)));
      if (ready < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(IoError::last());
      }
      if (ready == 0) continue;
      int err = 0;
      socklen_t len = sizeof err;
      if (getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        return std::unexpected(IoError::last());
      if (err != 0) return std::unexpected(IoError::from_errno(err));
      break;
    }
  }
  if (auto r = set_nonblocking_fd(socket.fd(), false); !r) return std::unexpected(std::move(r.error()));
  return TcpStream(std::move(socket));
}

IoResult<> TcpStream::set_nodelay(bool on) { return set_flag_option(fd(), IPPROTO_TCP, TCP_NODELAY, on); }
IoResult<> TcpStream::set_read_timeout(std::optional<Duration> timeout) {
  return set_time_option(fd(), SO_RCVTIMEO, timeout);
}
IoResult<> TcpStream::set_write_timeout(std::optional<Duration> timeout) {
  return set_time_option(fd(), SO_SNDTIMEO, timeout);
}

IoResult<std::size_t> TcpStream::read(std::span<std::uint8_t> buffer) {
  const ssize_t n = ::recv(fd(), buffer.data(), buffer.size(), 0);
  if (n < 0) return std::unexpected(IoError::last());
  return static_cast<std::size_t>(n);
}

IoResult<> TcpStream::write_all(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::last());
    }
    if (n == 0) return std::unexpected(IoError::make(IoErrorKind::Other, "failed to write whole buffer"));
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

IoResult<SocketAddress> TcpStream::local_address() const { return local_address_of(fd()); }

}  // namespace quorvexia::dac::net
