#pragma once

// Small builders shared by the frame tests.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/frame/frame.hpp"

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

// Bitwise equality, so that strokes holding NaN compare equal to themselves.
inline bool same(const Stroke& a, const Stroke& b) {
  if (a.points.size() != b.points.size() || a.trimmed != b.trimmed || a.preordered != b.preordered)
    return false;
  for (std::size_t k = 0; k < a.points.size(); ++k) {
    const PathPoint& p = a.points[k];
    const PathPoint& q = b.points[k];
    if (std::bit_cast<std::uint32_t>(p.x) != std::bit_cast<std::uint32_t>(q.x) ||
        std::bit_cast<std::uint32_t>(p.y) != std::bit_cast<std::uint32_t>(q.y) ||
        std::bit_cast<std::uint32_t>(p.z) != std::bit_cast<std::uint32_t>(q.z) || p.r != q.r || p.g != q.g ||
        p.b != q.b) {
      return false;
    }
  }
  return true;
}

inline bool same(const PathFrame& a, const PathFrame& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (!same(a[k], b[k])) return false;
  }
  return true;
}

}  // namespace quorvexia::engine::test
