#include "dac/receiver/config.hpp"

#include <algorithm>

namespace quorvexia::dac::receiver {

Service Service::laser_projector(std::uint8_t service_id, std::string name) {
  return Service{std::move(name), service_id, 0x80, 0, 0};
}

ServerConfig ServerConfig::make(std::string hostname) {
  ServerConfig config;
  const std::size_t n = std::min<std::size_t>(hostname.size(), 14);
  config.unit_id[0] = static_cast<std::uint8_t>(n + 1);
  config.unit_id[1] = 0x7F;
  std::copy_n(hostname.begin(), n, config.unit_id.begin() + 2);
  config.hostname = std::move(hostname);
  config.services.push_back(Service::laser_projector(1, "Laser1"));
  return config;
}

}  // namespace quorvexia::dac::receiver
