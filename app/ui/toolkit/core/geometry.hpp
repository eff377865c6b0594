// Points, sizes and rectangles in points (logical pixels), y growing
// downwards, as every widget of the toolkit lays them out.
#pragma once

#include <algorithm>
#include <cmath>

namespace quorvexia::app::ui::toolkit {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr bool operator==(Vec2, Vec2) = default;
  float length() const { return std::hypot(x, y); }
};

struct Rect {
  Vec2 min;
  Vec2 max;

  static constexpr Rect from_size(Vec2 pos, Vec2 size) { return {pos, pos + size}; }
  // A rectangle that contains every point: the clip of a frame without clipping.
  static constexpr Rect everything() { return {{-1e30f, -1e30f}, {1e30f, 1e30f}}; }

  constexpr float width() const { return max.x - min.x; }
  constexpr float height() const { return max.y - min.y; }
  constexpr Vec2 size() const { return {width(), height()}; }
  constexpr Vec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
  // Half-open on the far edges, so neighbouring rectangles never both hold a point.
  constexpr bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
  constexpr bool contains(const Rect& r) const {
    return r.min.x >= min.x && r.min.y >= min.y && r.max.x <= max.x && r.max.y <= max.y;
  }
  constexpr bool empty() const { return max.x <= min.x || max.y <= min.y; }
  constexpr Rect expand(float d) const { return {{min.x - d, min.y - d}, {max.x + d, max.y + d}}; }
  constexpr Rect shrink(float d) const { return expand(-d); }
  constexpr Rect translate(Vec2 d) const { return {min + d, max + d}; }
  Rect intersect(const Rect& o) const {
    return {{std::max(min.x, o.min.x), std::max(min.y, o.min.y)},
            {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace quorvexia::app::ui::toolkit
