// LaserPoint: one output sample as a DAC driver receives it, and the shared
// immutable point lists in which frames travel to a DAC.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvexia::engine {

// Positions run from -1 to 1 on both axes (y = -1 at the top); levels are
// 16-bit, 0 = off. The four levels are contiguous in the order r, g, b,
// intensity so a driver may copy them as one 8-byte block.
struct LaserPoint {
  float x = 0.0f;
  float y = 0.0f;
  std::uint16_t r = 0;
  std::uint16_t g = 0;
  std::uint16_t b = 0;
  std::uint16_t intensity = 0;

  // A point whose four levels are all 0, wherever it lies.
  constexpr bool is_blank() const { return (r | g | b | intensity) == 0; }

  static constexpr LaserPoint blank_at(float x, float y) { return LaserPoint{x, y, 0, 0, 0, 0}; }

  friend bool operator==(const LaserPoint&, const LaserPoint&) = default;
};

static_assert(sizeof(LaserPoint) == 16, "LaserPoint is the 16-byte point of the DAC drivers");

// The points of one frame in output order. Frames are shared between the
// show side and a DAC's scheduler and never changed once handed out.
using LaserPoints = std::vector<LaserPoint>;
using SharedLaserPoints = std::shared_ptr<const LaserPoints>;

}  // namespace quorvexia::engine
