#pragma once

// How many laser points a drawn length gets at a resolution level: the
// density per unit of length, and the frame budget of 32 to 4096 points.

#include <cstddef>

#include "engine/clip/shape_settings.hpp"

namespace quorvexia::engine::input {

inline constexpr std::size_t kMinFramePoints = 32;
inline constexpr std::size_t kMaxFramePoints = 4096;

// Points per unit of length: 12, 20, 32 and 80 from low to very high.
float points_per_unit(clip::ResolutionSetting level);

// ceil(length × density) limited to 32..4096; a negative or NaN length gives 32.
std::size_t frame_point_budget(float length, clip::ResolutionSetting level);

}  // namespace quorvexia::engine::input
