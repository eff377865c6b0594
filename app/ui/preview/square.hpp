// The square both previews draw on: as large as the smaller side of the
// space they are given, centred in it.
#pragma once

#include <cmath>
#include <limits>

#include "app/ui/toolkit/core/geometry.hpp"

namespace quorvexia::app::ui::preview {

// Sides at or below this (the float epsilon) draw nothing.
inline constexpr float kMinSide = std::numeric_limits<float>::epsilon();

// The smaller of width and height; the height when the width is not a number.
inline float square_side(toolkit::Vec2 size) { return std::isnan(size.x) ? size.y : std::fmin(size.x, size.y); }

// The square of edge `side` centred in `rect`.
inline toolkit::Rect centred_square(toolkit::Rect rect, float side) {
  const toolkit::Vec2 min = rect.min + (rect.size() - toolkit::Vec2{side, side}) * 0.5f;
  return {min, min + toolkit::Vec2{side, side}};
}

}  // namespace quorvexia::app::ui::preview
