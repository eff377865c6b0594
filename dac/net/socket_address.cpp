#include "dac/net/socket_address.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace quorvexia::dac::net {

std::string ip_to_string(const IpAddress& ip) {
  return std::visit([](const auto& a) { return a.to_string(); }, ip);
}

std::string SocketAddress::to_string() const {
  if (const auto* v4 = std::get_if<Ipv4Address>(&ip)) return v4->to_string() + ":" + std::to_string(port);
  return "[" + ip_to_string(ip) + "]:" + std::to_string(port);
}

std::optional<Ipv4Address> parse_ipv4(std::string_view text) {
  const std::string copy(text);
  in_addr parsed{};
  if (inet_pton(AF_INET, copy.c_str(), &parsed) != 1) return std::nullopt;
  Ipv4Address out;
  std::memcpy(out.octets.data(), &parsed.s_addr, 4);
  return out;
}

socklen_t to_sockaddr(const SocketAddress& address, sockaddr_storage& out) {
  std::memset(&out, 0, sizeof out);
  if (const auto* v4 = std::get_if<Ipv4Address>(&address.ip)) {
    auto* in = reinterpret_cast<sockaddr_in*>(&out);
    in->sin_family = AF_INET;
    in->sin_port = htons(address.port);
    std::memcpy(&in->sin_addr.s_addr, v4->octets.data(), 4);
    return sizeof(sockaddr_in);
  }
  const auto& v6 = std::get<Ipv6Address>(address.ip);
  auto* in6 = reinterpret_cast<sockaddr_in6*>(&out);
  in6->sin6_family = AF_INET6;
  in6->sin6_port = htons(address.port);
  in6->sin6_flowinfo = htonl(address.flowinfo);
  in6->sin6_scope_id = address.scope_id;
  std::memcpy(in6->sin6_addr.s6_addr, v6.octets.data(), 16);
  return sizeof(sockaddr_in6);
}

std::optional<SocketAddress> from_sockaddr(const sockaddr_storage& in) {
  if (in.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&in);
    Ipv4Address ip;
    std::memcpy(ip.octets.data(), &v4->sin_addr.s_addr, 4);
    return SocketAddress{ip, ntohs(v4->sin_port)};
  }
  if (in.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&in);
    Ipv6Address ip;
    std::memcpy(ip.octets.data(), v6->sin6_addr.s6_addr, 16);
    return SocketAddress{ip, ntohs(v6->sin6_port), ntohl(v6->sin6_flowinfo), v6->sin6_scope_id};
  }
  return std::nullopt;
}

std::size_t hash_value(const IpAddress& ip) {
  std::size_t h = ip.index();
  const auto mix = [&h](std::uint8_t byte) { h = h * 131 + byte; };
  std::visit(
      [&](const auto& a) {
        for (const std::uint8_t b : a.octets) mix(b);
      },
      ip);
  return h;
}

std::size_t hash_value(const SocketAddress& address) {
  return (hash_value(address.ip) * 65599 + address.port) ^ (std::size_t{address.scope_id} << 17);
}

}  // namespace quorvexia::dac::net
