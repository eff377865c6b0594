#include "dac/net/interfaces.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace quorvexia::dac {

namespace {

std::error_code last_error() { return std::error_code(errno, std::system_category()); }

Ipv4Address from_sockaddr(const sockaddr* sa) {
  Ipv4Address out;
  const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
  std::memcpy(out.octets.data(), &in->sin_addr.s_addr, 4);
  return out;
}

}  // namespace

std::string Ipv4Address::to_string() const {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, octets.data(), text, sizeof text);
  return text;
}

std::string Ipv6Address::to_string() const {
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(AF_INET6, octets.data(), text, sizeof text);
  return text;
}

namespace net {

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Socket::~Socket() {
  if (fd_ >= 0) ::close(fd_);
}

Ipv4Address directed_broadcast(const InterfaceAddress& interface) {
  Ipv4Address out;
  for (std::size_t i = 0; i < 4; ++i) {
    out.octets[i] = static_cast<std::uint8_t>(interface.address.octets[i] | ~interface.netmask.octets[i]);
  }
  return out;
}

std::expected<std::vector<InterfaceAddress>, std::error_code> get_local_interfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::unexpected(last_error());
  std::vector<InterfaceAddress> out;
  for (const ifaddrs* it = list; it; it = it->ifa_next) {
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || !it->ifa_netmask) continue;
    const Ipv4Address address = from_sockaddr(it->ifa_addr);
    if (address.octets[0] == 127) continue;
    out.push_back({address, from_sockaddr(it->ifa_netmask)});
  }
  freeifaddrs(list);
  return out;
}

std::expected<Socket, std::error_code> broadcast_socket_bound_to(const Ipv4Address& address) {
  Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return std::unexpected(last_error());
  const int on = 1;
  if (setsockopt(socket.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
    return std::unexpected(last_error());
  }
  sockaddr_in bind_to{};
  bind_to.sin_family = AF_INET;
  bind_to.sin_port = 0;
  std::memcpy(&bind_to.sin_addr.s_addr, address.octets.data(), 4);
  if (bind(socket.fd(), reinterpret_cast<const sockaddr*>(&bind_to), sizeof bind_to) != 0) {
    return std::unexpected(last_error());
  }
  const int flags = fcntl(socket.fd(), F_GETFL);
  if (flags < 0 || fcntl(socket.fd(), F_SETFL, flags | O_NONBLOCK) != 0) return std::unexpected(last_error());
  return socket;
}

}  // namespace net
}  // namespace quorvexia::dac
