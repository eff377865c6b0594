// Mapping frame points and strokes into a laser's scan field with the cuts
// the laser needs: inputs outside the frame square, mapped points outside
// the field and points in fully blind zones are left out, and a stroke is
// split where they were.
#pragma once

#include <optional>
#include <span>

#include "engine/frame/frame.hpp"
#include "engine/frame/homography.hpp"
#include "engine/frame/stroke_store.hpp"
#include "engine/laser/laser.hpp"

namespace quorvexia::engine::pipeline {

struct LaserMappedPoint {
  Point2 position{0.0f, 0.0f};  // frame coordinates, held within -1..1
  float power_reduction = 0.0f;
  bool input_clamped = false;       // the input lay outside -1..1
  bool outside_projection = false;  // the mapped point lies outside the field
  bool fully_blind = false;

  // Whether a caller keeps the point.
  bool drawable() const { return !input_clamped && !outside_projection && !fully_blind; }
};

// Whether a laser's mapping leaves frame points where they are: no blind
// zones, no perspective correction and exactly the whole field as corners.
bool maps_identically(const laser::Laser& laser);
// Whether every point of the stroke lies inside the frame square (a
// coordinate that is not a number does not).
bool within_frame_square(const Stroke& stroke);

// Maps one frame point: the input is clamped to the square, mapped, and the
// result held inside the field. Empty when the point cannot be placed at
// all: a coordinate that is not finite, or a mapping that gives none (a
// projective mapping whose denominator vanishes); callers drop such points.
std::optional<LaserMappedPoint> map_through_laser_corners(const LaserCorners& corners,
                                                          const std::optional<Homography>& homography,
                                                          std::span<const laser::BlindZone> zones, float x,
                                                          float y);

// Maps every stroke point; a point that is not drawable (or cannot be
// placed) ends the current piece. Pieces keep the input stroke's two flags;
// no point is interpolated onto a border. Appends to `out`, the pieces'
// point lists taken from `store` when one is given.
void map_and_split_exclusion_zones(const Stroke& stroke, const LaserCorners& corners,
                                   const std::optional<Homography>& homography,
                                   std::span<const laser::BlindZone> zones, PathFrame& out,
                                   StrokeStore* store = nullptr);
PathFrame map_and_split_exclusion_zones(std::span<const Stroke> strokes, const LaserCorners& corners,
                                        const std::optional<Homography>& homography,
                                        std::span<const laser::BlindZone> zones);

}  // namespace quorvexia::engine::pipeline
