// ColorDelayLine: shifts the colour stream behind the position stream by D
// points, across chunk boundaries. The first D points after the line was
// created, grown or blackened are black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/laser/laser_point.hpp"

namespace quorvexia::dac {

class ColorDelayLine {
 public:
  struct Colour {
    std::uint16_t r = 0, g = 0, b = 0, intensity = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
  };

  std::size_t delay() const { return delay_; }

  // Growing inserts black colours to be shown next; shrinking drops the
  // oldest queued colours.
  void resize(std::size_t delay);
  // Gives point i the colour computed for point i - D; positions untouched.
  void apply(std::span<engine::LaserPoint> points);
  // Every queued colour becomes black.
  void blacken();

 private:
  std::vector<Colour> queue_;  // exactly delay_ colours, oldest first
  std::vector<Colour> scratch_;
  std::size_t delay_ = 0;
};

// D for a delay at a point rate: ceil(delay_ns * pps / 1e9), exact and
// saturating; 0 when either is 0.
std::uint64_t delay_points(std::int64_t delay_ns, std::uint32_t pps);

}  // namespace quorvexia::dac
