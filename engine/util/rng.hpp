#pragma once

// A small, fast generator for choices that should look random but repeat
// exactly for the same seed and the same sequence of draws (the shuffled
// order of a random laser chase). Plain data: each owner keeps its own, so
// nothing is shared between threads or graph instances.

#include <cstdint>

namespace quorvexia::engine {

class Rng {
 public:
  // Any seed, 0 included, gives a usable generator.
  explicit constexpr Rng(std::uint64_t seed = 0) : state_(spread(seed)) {}

  // A uniform index below `bound` (bound >= 1).
  constexpr std::uint32_t below(std::uint32_t bound) {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t r = (state_ * 0x2545F4914F6CDD1Dull) >> 32;
    return static_cast<std::uint32_t>((r * bound) >> 32);
  }

  friend constexpr bool operator==(const Rng&, const Rng&) = default;

 private:
  // Spreads nearby seeds apart (splitmix64) and avoids the one state the
  // generator cannot leave.
  static constexpr std::uint64_t spread(std::uint64_t seed) {
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z == 0 ? 0x9E3779B97F4A7C15ull : z;
  }

  std::uint64_t state_;  // xorshift64*
};

}  // namespace quorvexia::engine
