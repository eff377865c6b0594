// IP addresses as the network discoverers report them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace quorvexia::dac {

struct Ipv4Address {
  std::array<std::uint8_t, 4> octets{};
  std::string to_string() const;  // "192.0.2.7"
  friend bool operator==(const Ipv4Address&, const Ipv4Address&) = default;
};

struct Ipv6Address {
  std::array<std::uint8_t, 16> octets{};
  std::string to_string() const;  // the shortest standard form
  friend bool operator==(const Ipv6Address&, const Ipv6Address&) = default;
};

using IpAddress = std::variant<Ipv4Address, Ipv6Address>;

}  // namespace quorvexia::dac
