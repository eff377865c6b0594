// SocketAddress: an IP address with a port (and, for IPv6, flow information
// and scope), as the network drivers send to and receive from, with its
// conversions to and from the operating system's form.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dac/net/ip_address.hpp"

namespace quorvexia::dac::net {

struct SocketAddress {
  IpAddress ip = Ipv4Address{};
  std::uint16_t port = 0;
  std::uint32_t flowinfo = 0;  // IPv6 only
  std::uint32_t scope_id = 0;  // IPv6 only

  static SocketAddress v4(Ipv4Address address, std::uint16_t port) { return SocketAddress{address, port}; }
  static SocketAddress v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d,
                          std::uint16_t port) {
    return SocketAddress{Ipv4Address{{a, b, c, d}}, port};
  }

  bool is_v4() const { return std::holds_alternative<Ipv4Address>(ip); }
  // "192.0.2.7:7255", or "[2001:db8::1]:7255".
  std::string to_string() const;

  friend bool operator==(const SocketAddress&, const SocketAddress&) = default;
};

// The standard text of an IP address: dotted decimal, or the shortest IPv6 form.
std::string ip_to_string(const IpAddress& ip);

// A dotted IPv4 address ("10.0.0.1"); none for anything else.
std::optional<Ipv4Address> parse_ipv4(std::string_view text);

// Fills `out` and returns its length.
socklen_t to_sockaddr(const SocketAddress& address, sockaddr_storage& out);
// None for a family other than IPv4 and IPv6.
std::optional<SocketAddress> from_sockaddr(const sockaddr_storage& in);

std::size_t hash_value(const SocketAddress& address);
std::size_t hash_value(const IpAddress& ip);

}  // namespace quorvexia::dac::net

template <>
struct std::hash<quorvexia::dac::net::SocketAddress> {
  std::size_t operator()(const quorvexia::dac::net::SocketAddress& a) const noexcept {
    return quorvexia::dac::net::hash_value(a);
  }
};
