#include "engine/input/bezier.hpp"

#include <algorithm>
#include <cmath>

namespace quorvexia::engine::input {

namespace {

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Distance of `p` from the chord a-b; from `a` when the chord has no length.
float distance_to_chord(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = length_squared(ab);
  if (len2 < 1e-10f) return length(p - a);
  const float t = std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f);
  return length(p - (a + ab * t));
}

Vec2 mid(Vec2 a, Vec2 b) { return (a + b) * 0.5f; }

void quad_piece(std::vector<Vec2>& out, Vec2 p0, Vec2 p1, Vec2 p2, float tol, int depth) {
  while (depth < kMaxFlattenDepth && distance_to_chord(p1, p0, p2) > tol) {
    const Vec2 a = mid(p0, p1), b = mid(p1, p2), m = mid(a, b);
    ++depth;
    quad_piece(out, p0, a, m, tol, depth);
    p0 = m;
    p1 = b;
  }
  out.push_back(p2);
}

void cubic_piece(std::vector<Vec2>& out, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float tol, int depth) {
  while (depth < kMaxFlattenDepth &&
         std::max(distance_to_chord(p1, p0, p3), distance_to_chord(p2, p0, p3)) > tol) {
    const Vec2 a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
    const Vec2 ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
    ++depth;
    cubic_piece(out, p0, a, ab, m, tol, depth);
    p0 = m;
    p1 = bc;
    p2 = c;
  }
  out.push_back(p3);
}

}  // namespace

void flatten_quad(std::vector<Vec2>& out, Vec2 start, Vec2 control, Vec2 end, float tolerance) {
  if (!finite(start) || !finite(control) || !finite(end)) return;
  quad_piece(out, start, control, end, tolerance, 0);
}

void flatten_cubic(std::vector<Vec2>& out, Vec2 start, Vec2 control1, Vec2 control2, Vec2 end,
                   float tolerance) {
  if (!finite(start) || !finite(control1) || !finite(control2) || !finite(end)) return;
  cubic_piece(out, start, control1, control2, end, tolerance, 0);
}

}  // namespace quorvexia::engine::input
