// The machine's IPv4 interfaces and UDP broadcast sockets bound to one of
// them: what the network discoverers use to send directed broadcasts
// (address OR NOT netmask) on every interface.
#pragma once

#include <expected>
#include <system_error>
#include <vector>

#include "dac/net/ip_address.hpp"
#include "dac/net/socket.hpp"

namespace quorvexia::dac::net {

struct InterfaceAddress {
  Ipv4Address address;
  Ipv4Address netmask;
  friend bool operator==(const InterfaceAddress&, const InterfaceAddress&) = default;
};

// The interface's directed broadcast address: address OR NOT netmask.
Ipv4Address directed_broadcast(const InterfaceAddress& interface);

// Every IPv4 address whose first byte is not 127, with its netmask, in the
// order the system lists them; IPv6 entries are left out.
std::expected<std::vector<InterfaceAddress>, std::error_code> get_local_interfaces();

// An IPv4 UDP socket with broadcast allowed, bound to `address` on any free
// port, non-blocking. On failure the socket is closed and the step's error
// returned.
std::expected<Socket, std::error_code> broadcast_socket_bound_to(const Ipv4Address& address);

}  // namespace quorvexia::dac::net
