// Arc-length geometry of a lit path as the scanner traversal walks it:
// prepared paths with their arc positions, look-ups of the point at an arc
// position, and the interpolation between two stroke points that never lets
// a segment touching a lit point go dark through rounding.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/frame/frame.hpp"

namespace quorvexia::engine::pipeline {

// A path ready for arc-length look-ups. For a closed path the closing
// segment from the last point back to the first is part of total_length.
struct PreparedPath {
  std::vector<PathPoint> points;
  std::vector<double> arc_lengths;  // arc position of each point; the first is 0
  double total_length = 0.0;
  bool closed = false;

  void clear() {
    points.clear();
    arc_lengths.clear();
    total_length = 0.0;
    closed = false;
  }
};

// Position (x, y, z) a fraction t of the way from a to b. Equal colours are
// kept; otherwise each channel is interpolated and rounded, and a result
// that comes out dark takes a lit end's colour (the nearer one when both are
// lit, a's for every t < 1 when only a is lit, b's for t > 0 when only b is).
PathPoint interpolate_between_points(const PathPoint& a, const PathPoint& b, float t);

// The stored point i; a dark point takes the colour of its previous point
// when that one is lit, else of its next point when that one is lit.
PathPoint point_at_exact_arc_index(std::span<const PathPoint> points, std::size_t i);

// An arc position wrapped into one period 0..period (the period at least 1e-9).
double wrap_arc_position(double s, double period);

// The point at arc position s: wrapped on a closed path, held within 0..L on
// an open one. The cursor form scans forward from a remembered segment,
// which makes increasing look-ups linear.
PathPoint interpolate_at_arc_length(const PreparedPath& path, double s);
PathPoint interpolate_at_arc_length_from_cursor(const PreparedPath& path, std::size_t& cursor, double s);

// The cosine of the angle between the directions from p to its two
// neighbours: -1 on a straight run, 1 on a full reversal, and -1 (straight)
// when either neighbour coincides with p.
double turn_cosine(const PathPoint& prev, const PathPoint& p, const PathPoint& next);

// The turning angle for that cosine: 0 on a straight run, pi on a reversal.
// The fast form uses the polynomial arccosine of Abramowitz and Stegun
// (4.4.45, error below 7e-5) and serves the curvature of the speed plan;
// the exact one decides how long the beam dwells at a corner, where the
// polynomial's overshoot would give a right angle a fourth sample.
double turning_angle_fast(double cosine);
double turning_angle_exact(double cosine);
inline double turning_angle(const PathPoint& prev, const PathPoint& p, const PathPoint& next) {
  return turning_angle_exact(turn_cosine(prev, p, next));
}

// A vertex whose half_turn_cos2 is below this (a turn of more than about
// 37 degrees) is a sharp corner.
inline constexpr double kSharpCornerCos2 = 0.9;

// cos^2 of half the turning angle, (1 - cosine) / 2: 1 on a straight run,
// 0.5 at a right angle, 0 on a reversal.
inline double half_turn_cos2(double cosine) { return (1.0 - cosine) / 2.0; }

}  // namespace quorvexia::engine::pipeline
