// Small frame operations shared by several node operations: the Output
// node's transform, dimming, point counting, distances, interpolation, arc
// lengths and corner finding. None of them fails, keeps state or changes its
// input.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {

// Lengths and fractions at or below this (single precision's epsilon) count
// as zero in the frame operations.
inline constexpr float kEps = 1.1920929e-7f;

// The 3-D distance between two stroke points.
inline float point_distance(const PathPoint& p, const PathPoint& q) {
  const float dx = q.x - p.x;
  const float dy = q.y - p.y;
  const float dz = q.z - p.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A colour channel scaled by k, rounded half away from zero and clamped.
inline std::uint8_t dim_channel(std::uint8_t c, float k) {
  return color_channel_u8(static_cast<float>(c) * k);
}

// A channel a fraction u of the way from a to b, rounded half away from zero.
inline std::uint8_t lerp_channel(std::uint8_t a, std::uint8_t b, float u) {
  const float fa = static_cast<float>(a);
  return color_channel_u8(fa + (static_cast<float>(b) - fa) * u);
}

// The point a fraction u of the way from p to q, position and colour.
inline PathPoint lerp_point(const PathPoint& p, const PathPoint& q, float u) {
  return PathPoint{p.x + (q.x - p.x) * u,     p.y + (q.y - p.y) * u,     p.z + (q.z - p.z) * u,
                   lerp_channel(p.r, q.r, u), lerp_channel(p.g, q.g, u), lerp_channel(p.b, q.b, u)};
}

// The Output node's placement: rotation (degrees), then the axis scales,
// then the shift.
struct OutputTransform {
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  float shift_x = 0.0f;
  float shift_y = 0.0f;
  float rotation = 0.0f;
  bool scale_lock = false;  // an editing aid; not read by the transform
  friend bool operator==(const OutputTransform&, const OutputTransform&) = default;
};

// ---- writing into reused storage ----
// The "_into" forms of the frame operations write their result over `out`
// (never their own input), reusing its segments and their point storage,
// so a list handed back every tick stops allocating once its shape
// settles. They give exactly what the plain forms return.

// Segment i of `out` as an empty stroke with both flags clear, its point
// storage kept when it already was a stroke; appended when `out` is shorter
// (i must be at most out.size()).
Stroke& reuse_stroke(FrameGraph& out, std::size_t i);
// Segment i of `out` as an empty authored run, likewise.
FrameSegment::Authored& reuse_authored(FrameGraph& out, std::size_t i);
// Segment i of `out` set to a copy of `segment`, reusing its storage.
void assign_segment(FrameGraph& out, std::size_t i, const FrameSegment& segment);
// Drops the segments from n on (nothing when out is not longer).
void truncate_frame(FrameGraph& out, std::size_t n);

// Every position rotated, scaled and shifted; z, colours and flags kept.
// Strokes without points are dropped; empty authored runs are kept.
FrameGraph apply_output_transform(const FrameGraph& frame, const OutputTransform& transform);
void apply_output_transform_into(const FrameGraph& frame, const OutputTransform& transform, FrameGraph& out);

// Every colour channel times the brightness, rounded half away from zero and
// clamped to 0..255.
FrameSegment segment_with_brightness(const FrameSegment& segment, float brightness);
FrameGraph apply_brightness(const FrameGraph& frame, float brightness);
void apply_brightness_into(const FrameGraph& frame, float brightness, FrameGraph& out);

// Whether a path of the node graph closes on itself: not trimmed, more than
// two points, and first and last (x, y) within 0.001.
bool is_closed_path(std::span<const PathPoint> points, bool trimmed);
inline bool is_closed_path(const Stroke& stroke) { return is_closed_path(stroke.points, stroke.trimmed); }

// Stroke points, lit points of authored runs and one per single point.
std::size_t count_frame_points(const FrameGraph& frame);

// Cumulative 3-D lengths along the points, starting at 0; [0] for none.
std::vector<float> compute_arc_lengths(std::span<const PathPoint> points);
// The same written over `out` (its capacity kept).
void compute_arc_lengths_into(std::span<const PathPoint> points, std::vector<float>& out);

struct Corner {
  std::size_t index = 0;
  float angle = 0.0f;  // degrees, 0 (reversal) .. 180 (straight)
  friend bool operator==(const Corner&, const Corner&) = default;
};

// Interior points whose x-y turn angle is below the threshold (degrees), in
// index order; for a closed stroke the first point is tested last, between
// the second-to-last and the second point.
std::vector<Corner> detect_corners_with_angles(std::span<const PathPoint> points, bool closed,
                                               float threshold);
// The same written over `out` (its capacity kept).
void detect_corners_with_angles_into(std::span<const PathPoint> points, bool closed, float threshold,
                                     std::vector<Corner>& out);

}  // namespace quorvexia::engine::graph
