// The vectorizer's working point and traced outline: 16-byte points in frame
// coordinates (-1..1, y = -1 at the top) with an optional colour.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvexia::engine::vectorizer {

struct Point {
  std::uint8_t has_color = 0;  // 1 when r, g, b hold a colour
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  float x = 0.0f;
  float y = 0.0f;
  std::uint8_t blank = 0;  // 1 for a blanked travel point; always 0 while tracing

  static Point at(float x, float y) { return Point{0, 0, 0, 0, x, y, 0}; }
  bool operator==(const Point&) const = default;
};
static_assert(sizeof(Point) == 16);

// A traced outline; a closed one ends on a copy of its first point.
struct Contour {
  std::vector<Point> points;
  bool closed = false;
};

}  // namespace quorvexia::engine::vectorizer
