#pragma once

// Camera: projects a frame seen as points in 3-D space through a perspective
// camera that can be moved and turned per point. The output is flat (z = 0).

#include <cstddef>
#include <span>

#include "engine/frame/frame.hpp"

namespace quorvexia::engine::graph {

// One parameter read for every counted point of a frame: a single value for
// all points, or (when `per_point` is not empty) one value per counted point.
// A point past the end of the list reads the last entry.
struct PointParam {
  float uniform = 0.0f;
  std::span<const float> per_point;

  float at(std::size_t index) const {
    if (per_point.empty()) return uniform;
    return index < per_point.size() ? per_point[index] : per_point.back();
  }
};

// Translations in scene units, angles in degrees.
struct CameraParams {
  PointParam translate_x;
  PointParam translate_y;
  PointParam translate_z;
  PointParam pan;
  PointParam tilt;
  PointParam roll;
};

// Points are counted over the frame in segment order: every stroke point,
// every lit point of an authored run (a blanked point reads the values of the
// next counted point) and one per single point. A point is visible in front
// of the near plane (depth > 0.05); strokes are split where they cross it,
// hidden points of authored runs are blanked and hidden single points
// dropped, so no hidden point is projected to a non-finite position.
FrameGraph apply_camera_to_frame_per_point(const FrameGraph& frame, const CameraParams& params);
// The same written over `out` (never `frame` itself), reusing its segments
// and their point storage.
void apply_camera_to_frame_per_point_into(const FrameGraph& frame, const CameraParams& params,
                                          FrameGraph& out);

}  // namespace quorvexia::engine::graph
