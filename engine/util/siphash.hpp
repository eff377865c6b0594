#pragma once

// SipHash-1-3: a keyed 64-bit hash of a byte string (one compression round
// per block, three finalisation rounds). Used where a value must hash the same
// in every run and on every machine, such as the random frame of a playback
// slot or the camera key of cached frames.

#include <cstdint>
#include <span>

namespace quorvexia::engine {

struct SipKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

std::uint64_t siphash13(std::span<const std::uint8_t> bytes, SipKey key = {});

// The hash of the eight little-endian bytes of `value` (two's complement).
std::uint64_t siphash13_i64(std::int64_t value, SipKey key = {});

}  // namespace quorvexia::engine
