#pragma once

// Small builders shared by the frame tests.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/types/frame.hpp"

namespace quorvexia::engine::test {

inline PathPoint lit(float x, float y) { return PathPoint{x, y, 0.0f, 255, 255, 255}; }
inline PathPoint dark(float x, float y) { return PathPoint{x, y, 0.0f, 0, 0, 0}; }

// A lit polyline through the given (x, y) points.
inline Stroke line(std::initializer_list<std::pair<float, float>> xy, bool trimmed = false,
                   bool preordered = false) {
    Stroke s;
    for (auto [x, y] : xy) s.points.push_back(lit(x, y));
    s.trimmed = trimmed;
    s.preordered = preordered;
    return s;
}

inline Stroke reversed(Stroke s) {
    std::reverse(s.points.begin(), s.points.end());
    return s;
}

}  // namespace quorvexia::engine::test
