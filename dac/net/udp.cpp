#include "dac/net/udp.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace quorvexia::dac::net {

IoResult<> set_flag_option(int fd, int level, int option, bool on) {
  const int value = on ? 1 : 0;
  if (setsockopt(fd, level, option, &value, sizeof value) != 0) return std::unexpected(IoError::last());
  return {};
}

IoResult<> set_time_option(int fd, int option, std::optional<Duration> timeout) {
  timeval tv{};
  if (timeout) {
    // Zero means "no time-out" to the system, so the shortest wait stands in.
    const auto us =
        std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(*timeout).count(), 1);
    tv.tv_sec = static_cast<time_t>(us / 1'000'000);
    tv.tv_usec = static_cast<suseconds_t>(us % 1'000'000);
  }
  if (setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) != 0) return std::unexpected(IoError::last());
  return {};
}

IoResult<> set_nonblocking_fd(int fd, bool on) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return std::unexpected(IoError::last());
  const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (wanted != flags && fcntl(fd, F_SETFL, wanted) != 0) return std::unexpected(IoError::last());
  return {};
}

IoResult<SocketAddress> local_address_of(int fd) {
  sockaddr_storage storage{};
  socklen_t length = sizeof storage;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
    return std::unexpected(IoError::last());
  }
  auto address = from_sockaddr(storage);
  if (!address) return std::unexpected(IoError::make(IoErrorKind::Other, "unsupported address family"));
  return *address;
}

IoResult<UdpSocket> UdpSocket::open_v4() {
  Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return std::unexpected(IoError::last());
  return UdpSocket(std::move(socket));
}

IoResult<UdpSocket> UdpSocket::bind(const SocketAddress& address) {
  Socket socket(::socket(address.is_v4() ? AF_INET : AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return std::unexpected(IoError::last());
  UdpSocket udp(std::move(socket));
  if (auto bound = udp.bind_to(address); !bound) return std::unexpected(std::move(bound.error()));
  return udp;
}

IoResult<> UdpSocket::bind_to(const SocketAddress& address) {
  sockaddr_storage storage{};
  const socklen_t length = to_sockaddr(address, storage);
  if (::bind(fd(), reinterpret_cast<const sockaddr*>(&storage), length) != 0) {
    return std::unexpected(IoError::last());
  }
  return {};
}

IoResult<> UdpSocket::set_broadcast(bool on) { return set_flag_option(fd(), SOL_SOCKET, SO_BROADCAST, on); }
IoResult<> UdpSocket::set_reuse_address(bool on) {
  return set_flag_option(fd(), SOL_SOCKET, SO_REUSEADDR, on);
}
IoResult<> UdpSocket::set_reuse_port(bool on) { return set_flag_option(fd(), SOL_SOCKET, SO_REUSEPORT, on); }
IoResult<> UdpSocket::set_nonblocking(bool on) { return set_nonblocking_fd(fd(), on); }
IoResult<> UdpSocket::set_read_timeout(std::optional<Duration> timeout) {
  return set_time_option(fd(), SO_RCVTIMEO, timeout);
}

IoResult<> UdpSocket::connect(const SocketAddress& address) {
  sockaddr_storage storage{};
  const socklen_t length = to_sockaddr(address, storage);
  if (::connect(fd(), reinterpret_cast<const sockaddr*>(&storage), length) != 0) {
    return std::unexpected(IoError::last());
  }
  return {};
}

IoResult<std::size_t> UdpSocket::send(std::span<const std::uint8_t> bytes) {
  const ssize_t n = ::send(fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
  if (n < 0) return std::unexpected(IoError::last());
  return static_cast<std::size_t>(n);
}

IoResult<std::size_t> UdpSocket::send_to(std::span<const std::uint8_t> bytes, const SocketAddress& to) {
  sockaddr_storage storage{};
  const socklen_t length = to_sockaddr(to, storage);
  const ssize_t n = ::sendto(fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&storage), length);
  if (n < 0) return std::unexpected(IoError::last());
  return static_cast<std::size_t>(n);
}

IoResult<std::size_t> UdpSocket::recv(std::span<std::uint8_t> buffer) {
  const ssize_t n = ::recv(fd(), buffer.data(), buffer.size(), 0);
  if (n < 0) return std::unexpected(IoError::last());
  return static_cast<std::size_t>(n);
}

IoResult<Datagram> UdpSocket::recv_from(std::span<std::uint8_t> buffer) {
  sockaddr_storage storage{};
  socklen_t length = sizeof storage;
  const ssize_t n =
      ::recvfrom(fd(), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&storage), &length);
  if (n < 0) return std::unexpected(IoError::last());
  auto from = from_sockaddr(storage);
  if (!from) return std::unexpected(IoError::make(IoErrorKind::Other, "unsupported address family"));
  return Datagram{static_cast<std::size_t>(n), *from};
}

IoResult<SocketAddress> UdpSocket::local_address() const { return local_address_of(fd()); }

}  // namespace quorvexia::dac::net
