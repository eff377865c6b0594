// The machine's IPv4 interfaces and UDP broadcast sockets bound to one of
// them: what the network discoverers use to send directed broadcasts
// (address OR NOT netmask) on every interface.
#pragma once

#include <expected>
#include <system_error>
#include <utility>
#include <vector>

#include "dac/net/ip_address.hpp"

namespace quorvexia::dac::net {

struct InterfaceAddress {
  Ipv4Address address;
  Ipv4Address netmask;
  friend bool operator==(const InterfaceAddress&, const InterfaceAddress&) = default;
};

// Every IPv4 address whose first byte is not 127, with its netmask, in the
// order the system lists them; IPv6 entries are left out.
std::expected<std::vector<InterfaceAddress>, std::error_code> get_local_interfaces();

// An owned socket descriptor, closed when dropped.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket();

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// An IPv4 UDP socket with broadcast allowed, bound to `address` on any free
// port, non-blocking. On failure the socket is closed and the step's error
// returned.
std::expected<Socket, std::error_code> broadcast_socket_bound_to(const Ipv4Address& address);

}  // namespace quorvexia::dac::net
