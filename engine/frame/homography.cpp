#include "engine/frame/homography.hpp"

#include <algorithm>
#include <cmath>

namespace quorvexia::engine {

namespace {

std::array<Point2, 4> polygon(const LaserCorners& c) {
  return {c.top_left, c.top_right, c.bottom_right, c.bottom_left};
}

float sanitize_coordinate(float v) {
  if (!std::isfinite(v)) return 0.5f;
  return std::clamp(v, 0.0f, 1.0f);
}

float lerp(float start, float end, float t) { return start + (end - start) * t; }

std::optional<Point2> finite_or_empty(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return Point2{x, y};
}

}  // namespace

bool LaserCorners::is_default() const { return *this == LaserCorners{}; }

bool LaserCorners::is_finite() const {
  for (const Point2& p : polygon(*this)) {
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return false;
  }
  return true;
}

LaserCorners LaserCorners::sanitized() const {
  LaserCorners out = *this;
  for (Point2* p : {&out.top_left, &out.top_right, &out.bottom_left, &out.bottom_right}) {
    (*p)[0] = sanitize_coordinate((*p)[0]);
    (*p)[1] = sanitize_coordinate((*p)[1]);
  }
  if (std::fabs(out.signed_area()) > kCornerTolerance) return out;
  return LaserCorners{};
}

float LaserCorners::signed_area() const {
  const auto p = polygon(*this);
  float sum = 0.0f;
  for (std::size_t i = 0; i < 4; ++i) {
    const Point2& a = p[i];
    const Point2& b = p[(i + 1) % 4];
    sum += a[0] * b[1] - b[0] * a[1];
  }
  return 0.5f * sum;
}

bool LaserCorners::is_convex() const {
  const auto p = polygon(*this);
  bool positive = false;
  bool negative = false;
  for (std::size_t i = 0; i < 4; ++i) {
    const Point2& a = p[i];
    const Point2& b = p[(i + 1) % 4];
    const Point2& c = p[(i + 2) % 4];
    const float turn = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
    if (turn > kCornerTolerance) positive = true;
    if (turn < -kCornerTolerance) negative = true;
  }
  return !(positive && negative);
}

bool LaserCorners::is_valid_for_blind_zone() const {
  return is_finite() && std::fabs(signed_area()) > kCornerTolerance && is_convex();
}

std::optional<Point2> LaserCorners::map_bilinear(float u, float v) const {
  const float top_x = lerp(top_left[0], top_right[0], u);
  const float top_y = lerp(top_left[1], top_right[1], u);
  const float bottom_x = lerp(bottom_left[0], bottom_right[0], u);
  const float bottom_y = lerp(bottom_left[1], bottom_right[1], u);
  return finite_or_empty(lerp(top_x, bottom_x, v), lerp(top_y, bottom_y, v));
}

bool LaserCorners::contains(float x, float y) const {
  const auto p = polygon(*this);
  bool all_non_negative = true;
  bool all_non_positive = true;
  for (std::size_t i = 0; i < 4; ++i) {
    const Point2& c = p[i];
    const Point2& n = p[(i + 1) % 4];
    const float side = (n[0] - c[0]) * (y - c[1]) - (n[1] - c[1]) * (x - c[0]);
    if (!(side >= 0.0f)) all_non_negative = false;
    if (!(side <= 0.0f)) all_non_positive = false;
  }
  return all_non_negative || all_non_positive;
}

Homography Homography::from_corners(const LaserCorners& corners) {
  const float x0 = corners.top_left[0], y0 = corners.top_left[1];
  const float x1 = corners.top_right[0], y1 = corners.top_right[1];
  const float x2 = corners.bottom_left[0], y2 = corners.bottom_left[1];
  const float x3 = corners.bottom_right[0], y3 = corners.bottom_right[1];

  const Homography affine{x1 - x0, x2 - x0, x0, y1 - y0, y2 - y0, y0, 0.0f, 0.0f};
  const float sx = x0 - x1 + x3 - x2;
  const float sy = y0 - y1 + y3 - y2;
  if (std::fabs(sx) < kHomographyTolerance && std::fabs(sy) < kHomographyTolerance) return affine;

  const float dx1 = x1 - x3;
  const float dx2 = x2 - x3;
  const float dy1 = y1 - y3;
  const float dy2 = y2 - y3;
  const float det = dx1 * dy2 - dx2 * dy1;
  if (std::fabs(det) < kHomographyTolerance) return affine;

  const float g = (sx * dy2 - dx2 * sy) / det;
  const float h = (dx1 * sy - sx * dy1) / det;
  return Homography{x1 - x0 + g * x1, x2 - x0 + h * x2, x0, y1 - y0 + g * y1, y2 - y0 + h * y2, y0, g, h};
}

std::optional<Point2> Homography::map(float u, float v) const {
  const float r = 1.0f / (g * u + h * v + 1.0f);
  return finite_or_empty((a * u + b * v + c) * r, (d * u + e * v + f) * r);
}

}  // namespace quorvexia::engine
