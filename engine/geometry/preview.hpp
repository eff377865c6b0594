// Preview line geometry: a flattened laser frame becomes the stroke
// triangles and dot instances the preview's GPU pipelines draw (and the
// software painters paint), with optional galvo-inertia smoothing and
// velocity dimming imitating what the real scanner shows.
//
// Thread ownership: any thread; each thread keeps its own scratch, each
// caller its own GeometryBuffers. Not re-entrant within one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/vectorizer/point.hpp"

namespace quorvexia::engine::geometry {

struct GeometryParams {
  std::span<const vectorizer::Point> points;
  float size_x = 0.0f;  // target rectangle in pixels
  float size_y = 0.0f;
  float line_width = 0.0f;  // pixels
  bool laser_limitations = false;
  bool velocity_dimming = false;
};

// Position normalised to the rectangle (0..1, y down), colour 0..1. Read by
// the GPU as location 0 = 2 floats at 0, location 1 = 4 floats at 8.
struct StrokeVertex {
  float position[2];
  float color[4];
};
static_assert(sizeof(StrokeVertex) == 24);

// One isolated point drawn as a disc of the line's diameter; radius
// normalised per axis. Locations 0, 1, 2 at 0, 8, 24.
struct DotInstance {
  float center[2];
  float color[4];
  float radius[2];
};
static_assert(sizeof(DotInstance) == 32);

// Kept by the caller frame after frame: every build empties the lists and
// keeps their capacity.
struct GeometryBuffers {
  std::vector<StrokeVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangle list
  std::vector<DotInstance> dots;
};

// A finished build as shared read-only arrays, handed between threads
// without copying; uploaders tell new geometry by the arrays' identity.
struct PrebuiltGeometry {
  std::shared_ptr<const std::vector<StrokeVertex>> vertices;
  std::shared_ptr<const std::vector<std::uint32_t>> indices;
  std::shared_ptr<const std::vector<DotInstance>> dots;

  // Moves the buffers' lists into shared arrays; the buffers are left empty.
  static PrebuiltGeometry take(GeometryBuffers& buffers);
  // Three empty arrays (never null), the same ones every time.
  static PrebuiltGeometry empty();
};

// The weights of the smoothing taps: the point itself and the ten before it.
inline constexpr int kSmoothingTaps = 11;
std::span<const float, kSmoothingTaps> smoothing_weights();

void build_geometry_into(const GeometryParams& params, GeometryBuffers& out);

}  // namespace quorvexia::engine::geometry
