// A running 64-bit hash fed word by word with the exact bits of values: the
// tests that pin results bit for bit record its value.
#pragma once

#include <bit>
#include <cstdint>

namespace quorvexia::engine::test {

struct BitHash {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  void u64(std::uint64_t v) {
    h = (h ^ v) * 0x100000001b3ULL;
    h ^= h >> 29;
  }
  void f32(float v) { u64(std::bit_cast<std::uint32_t>(v)); }
  void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
};

}  // namespace quorvexia::engine::test
