// Transitions between frames: the function type a session uses to build the
// blank path from the last point of one frame to the first point of the
// next, and default_transition, the standard one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/laser/laser_point.hpp"

namespace quorvexia::dac {

using engine::LaserPoint;

// (from, to, pps) -> the blank path, or none when the pair needs no path.
using TransitionFn = std::function<std::optional<std::vector<LaserPoint>>(const LaserPoint&,
                                                                          const LaserPoint&, std::uint32_t)>;

// Blank points: 100 us of dwell at `from`, up to 64 eased travel points
// (32 per unit of the longer axis), 400 us of dwell at `to`. Never none.
std::vector<LaserPoint> default_transition(const LaserPoint& from, const LaserPoint& to, std::uint32_t pps);

}  // namespace quorvexia::dac
