#pragma once

// The quadrilateral that places a laser's output (or outlines a blind zone)
// inside the normalised output square, and the projective mapping of the
// unit square onto it.

#include <array>
#include <expected>
#include <optional>
#include "engine/json/fwd.hpp"

namespace quorvexia::engine {

// A corner or mapped point [x, y].
using Point2 = std::array<float, 2>;

inline constexpr float kCornerTolerance = 1e-6f;
inline constexpr float kHomographyTolerance = 1e-7f;

// Unit-square convention: (0,0) top_left, (1,0) top_right, (0,1) bottom_left,
// (1,1) bottom_right. As a polygon the corners are walked top_left,
// top_right, bottom_right, bottom_left.
struct LaserCorners {
  Point2 top_left{0.35f, 0.35f};
  Point2 top_right{0.65f, 0.35f};
  Point2 bottom_left{0.35f, 0.65f};
  Point2 bottom_right{0.65f, 0.65f};

  bool operator==(const LaserCorners&) const = default;

  // Every coordinate equals the default exactly.
  bool is_default() const;
  bool is_finite() const;
  // Non-finite coordinates become 0.5, the rest are clamped to 0..1; a quad
  // of (nearly) zero area becomes the default quad.
  LaserCorners sanitized() const;
  // Half the shoelace sum in polygon order; the sign gives the winding.
  float signed_area() const;
  // Never turns both ways (straight angles within tolerance are ignored).
  bool is_convex() const;
  // Finite, nonzero area and convex.
  bool is_valid_for_blind_zone() const;
  // Bilinear placement of a unit-square point. Empty when the result is
  // not finite, so that the caller drops the point.
  std::optional<Point2> map_bilinear(float u, float v) const;
  // Inside or on the boundary, for either winding.
  bool contains(float x, float y) const;
};

// JSON: {"top_left": [x, y], "top_right": …, "bottom_left": …, "bottom_right": …},
// every key required; also an array of the four corners in that order.
// A non-finite coordinate is written as null, which reading refuses.
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, LaserCorners& out);
void write_json(json::Writer& w, const LaserCorners& corners);

// Coefficients of [[a, b, c], [d, e, f], [g, h, 1]].
struct Homography {
  float a = 1.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
  float e = 1.0f;
  float f = 0.0f;
  float g = 0.0f;
  float h = 0.0f;

  bool operator==(const Homography&) const = default;

  // Maps the unit square onto the quad; falls back to the affine mapping of
  // top_left, top_right and bottom_left for parallelograms and degenerate quads.
  static Homography from_corners(const LaserCorners& corners);

  // Projective image of a unit-square point. Empty when the result is not
  // finite (the denominator vanishes, or the inputs are not finite), so
  // that the caller drops the point.
  std::optional<Point2> map(float u, float v) const;
};

}  // namespace quorvexia::engine
