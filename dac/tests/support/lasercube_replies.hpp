// Full-info replies of a LaserCube, built field by field for tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dac/protocols/byte_order.hpp"

namespace quorvexia::dac::testing {

struct FullInfo {
  std::uint8_t firmware_major = 1;
  std::uint8_t firmware_minor = 30;
  std::uint8_t flags = 0;  // bit 0 output, bit 1 interlock (recent firmware)
  std::uint32_t point_rate = 30000;
  std::uint32_t point_rate_max = 30000;
  std::uint16_t buffer_free = 6000;
  std::uint16_t buffer_max = 6000;
  std::uint8_t connection_type = 0;
  std::array<std::uint8_t, 6> serial = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
  std::array<std::uint8_t, 4> reported_ip = {192, 168, 1, 50};
  std::uint8_t model_number = 12;
  std::string model_name = "LaserCube";

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> b(64, 0);
    b[0] = 0x77;
    b[3] = firmware_major;
    b[4] = firmware_minor;
    b[5] = flags;
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
      b[at] = static_cast<std::uint8_t>(v);
      b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put32(10, point_rate);
    put32(14, point_rate_max);
    put16(19, buffer_free);
    put16(21, buffer_max);
    b[23] = 80;
    b[24] = 35;
    b[25] = connection_type;
    std::copy(serial.begin(), serial.end(), b.begin() + 26);
    std::copy(reported_ip.begin(), reported_ip.end(), b.begin() + 32);
    b[37] = model_number;
    std::copy_n(model_name.begin(), std::min<std::size_t>(model_name.size(), 26), b.begin() + 38);
    return b;
  }
};

}  // namespace quorvexia::dac::testing
