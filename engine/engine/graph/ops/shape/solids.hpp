// The 3-D solids of the shape generator, drawn as line models with real z.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/clip/shape_settings.hpp"
#include "engine/types/frame.hpp"

namespace quorvexia::engine::graph {

struct Vertex3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Stroke builders of the shape handler; they keep no state.
struct ShapeHandler {
  // k white points on a circle of radius r at height z, at angles i/k of a
  // turn, then a copy of the first (k + 1 points); k = 0 gives no points.
  static Stroke ring_stroke(std::uint32_t k, float r, float z);
  // One two-point stroke per edge, from its first vertex to its second, in
  // the order of the edge list. Every edge must name existing vertices.
  static std::vector<Stroke> edge_strokes(std::span<const Vertex3> vertices,
                                          std::span<const std::pair<std::uint8_t, std::uint8_t>> edges);
};

// The strokes of a solid kind (Cube, Pyramid, Octahedron, Sphere, Cylinder);
// the count sets only the smoothness of rings. Any other kind gives nothing.
std::vector<Stroke> generate_solid(const clip::ShapeSettings& s, std::uint64_t count);

}  // namespace quorvexia::engine::graph
