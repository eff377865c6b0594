#pragma once

#include <cstdint>

namespace quorvexia::engine {

// An 8-bit colour as frames carry it.
struct Rgb8 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  bool operator==(const Rgb8&) const = default;
};

}  // namespace quorvexia::engine
