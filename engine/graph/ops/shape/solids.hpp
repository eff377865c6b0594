// The 3-D solids of the shape generator, drawn as line models with real z.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/clip/shape_settings.hpp"
#include "engine/frame/frame.hpp"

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
  // The same ring written over `out` (points and flags), keeping its storage.
  static void ring_stroke_into(std::uint32_t k, float r, float z, Stroke& out);
  // One two-point stroke per edge, from its first vertex to its second, in
  // the order of the edge list, written over `out` as its only segments
  // (storage reused). Every edge must name existing vertices.
  static void edge_strokes_into(std::span<const Vertex3> vertices,
                                std::span<const std::pair<std::uint8_t, std::uint8_t>> edges,
                                FrameGraph& out);
};

// The strokes of a solid kind (Cube, Pyramid, Octahedron, Sphere, Cylinder),
// written over `out` as its only segments, storage reused; the count sets
// only the smoothness of rings. Any other kind leaves `out` empty.
void generate_solid_into(const clip::ShapeSettings& s, std::uint64_t count, FrameGraph& out);

}  // namespace quorvexia::engine::graph
