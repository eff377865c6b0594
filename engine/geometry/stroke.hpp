// Stroking polylines into coloured triangles: a constant width, round caps
// and round joins, arcs within a tolerance of 0.1 pixel. Colours are those
// of the polyline vertices, blended by the rasteriser along each segment.
// Indices are 32-bit, so a large frame never wraps into earlier vertices.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/geometry/polyline.hpp"

namespace quorvexia::engine::geometry {

// A mesh vertex: colour, then pixel position.
struct ColorVertex {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
};
static_assert(sizeof(ColorVertex) == 24);

struct StrokeMesh {
  std::vector<ColorVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  void clear() {
    vertices.clear();
    indices.clear();
  }
};

inline constexpr float kStrokeTolerance = 0.1f;

// Replaces the mesh with the strokes of every polyline of two or more
// vertices at `width` pixels; shorter ones are left to the caller (dots). A
// width that is not positive and finite strokes nothing.
void tessellate_strokes(const Polylines& lines, StrokeMesh& mesh, float width);

}  // namespace quorvexia::engine::geometry
