// Mapping frame positions into a laser's scan field: the bilinear corner
// mapping, the mapping of a flattened preview point, and the blind-zone
// reduction at an already mapped point. Pure functions.
#pragma once

#include <optional>
#include <span>

#include "engine/frame/frame.hpp"
#include "engine/frame/homography.hpp"
#include "engine/laser/laser.hpp"

namespace quorvexia::engine::pipeline {

// Bilinear placement of a unit-square point (u, v) on the corner quad; no
// clamping. Empty when the result is not finite.
std::optional<Point2> apply_corner_mapping(const LaserCorners& corners, float u, float v);

// The projective mapping when a homography is given, else the bilinear one.
std::optional<Point2> map_unit_point(const LaserCorners& corners, const std::optional<Homography>& homography,
                                     float u, float v);

// A flattened point with x and y mapped into the laser's field (frame
// coordinates in and out, extrapolated outside the square); lit state,
// colour and blank flag copied. Empty when the mapping is not finite.
std::optional<FlatPoint> map_point_to_laser(const FlatPoint& point, const LaserCorners& corners,
                                            const std::optional<Homography>& homography);

struct ZoneReduction {
  bool fully_blind = false;
  float reduction = 0.0f;
};

// The largest reduction of the zones containing the unit point (X, Y) (edges
// included, either winding); an invalid reduction (negative or NaN) counts
// as 1 and a value above 1 as 1. Fully blind when it is exactly 1.
ZoneReduction blind_zone_reduction_at_mapped_point(std::span<const laser::BlindZone> zones, float x, float y);

}  // namespace quorvexia::engine::pipeline
