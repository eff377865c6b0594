// ServerConfig: what the IDN receiver server announces (host name, unit
// id, services and relays) and how it listens (bind address, read time-out,
// client time-out).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "dac/net/socket_address.hpp"
#include "dac/time/clock.hpp"

namespace quorvexia::dac::receiver {

struct Service {
  std::string name;
  std::uint8_t service_id = 0;
  std::uint8_t service_type = 0;
  std::uint8_t flags = 0;
  std::uint8_t relay_number = 0;

  // Type 0x80 (laser projector), flags 0, relay 0.
  static Service laser_projector(std::uint8_t service_id, std::string name);
};

struct Relay {
  std::string name;
  std::uint8_t relay_number = 0;
};

struct ServerConfig {
  std::string hostname;
  std::vector<Service> services;
  std::vector<Relay> relays;
  // The longest wait between two turns of the server loop.
  Duration read_timeout = std::chrono::milliseconds(100);
  // Silence after which the current client is dropped.
  Duration client_timeout = std::chrono::seconds(1);
  net::SocketAddress bind_address = net::SocketAddress::v4(127, 0, 0, 1, 0);
  std::array<std::uint8_t, 16> unit_id{};
  std::uint8_t protocol_version = 0x10;  // IDN 1.0

  // One service "Laser1" (id 1, laser projector); the unit id made from the
  // host name: n + 1, 0x7F, then its first n bytes (n at most 14).
  static ServerConfig make(std::string hostname);
  ServerConfig with_services(std::vector<Service> list) && {
    services = std::move(list);
    return std::move(*this);
  }
};

}  // namespace quorvexia::dac::receiver
