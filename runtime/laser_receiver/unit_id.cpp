// A random version-4 UUID from the system's random source.

#include "runtime/laser_receiver/unit_id.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <random>

namespace quorvexia::runtime::laser_receiver {

UnitId generate_unit_id() {
  UnitId id{};
  std::size_t got = 0;
  while (got < id.size()) {
    const ssize_t n = ::getrandom(id.data() + got, id.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < id.size()) {
    // No system random source: the unit id only has to differ between
    // installs, which the library's device source still gives.
    std::random_device device;
    for (auto& byte : id) byte = static_cast<std::uint8_t>(device());
  }
  id[6] = static_cast<std::uint8_t>((id[6] & 0x0F) | 0x40);  // version 4
  id[8] = static_cast<std::uint8_t>((id[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return id;
}

}  // namespace quorvexia::runtime::laser_receiver
