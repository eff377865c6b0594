// The travel timing of one conversion, taken from the laser's profile.
#pragma once

#include <cstdint>

#include "engine/laser_profile/laser_profile.hpp"

namespace quorvexia::engine::pipeline {

struct TransitionSettings {
  laser_profile::TravelDwells travel_dwells;
  float peak_velocity = 600.0f;
  std::uint32_t pps = 30000;  // the point rate of the frame and of the traversal

  static TransitionSettings from_profile(const laser_profile::LaserProfile& p) {
    return TransitionSettings{p.travel_dwells, p.travel_profile.peak_velocity, p.pps};
  }
};

}  // namespace quorvexia::engine::pipeline
