#include "engine/graph/ops/shape/solids.hpp"

#include <algorithm>
#include <cmath>

#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/graph/ops/shape/shape_math.hpp"

namespace quorvexia::engine::graph {

using namespace shape_math;
using clip::ShapeKind;
using Edge = std::pair<std::uint8_t, std::uint8_t>;

Stroke ShapeHandler::ring_stroke(std::uint32_t k, float r, float z) {
  Stroke s;
  ring_stroke_into(k, r, z, s);
  return s;
}

void ShapeHandler::ring_stroke_into(std::uint32_t k, float r, float z, Stroke& s) {
  s.points.clear();
  s.trimmed = false;
  s.preordered = false;
  if (k == 0) return;
  s.points.reserve(static_cast<std::size_t>(k) + 1);
  for (std::uint32_t i = 0; i < k; ++i) {
    const float a = (static_cast<float>(i) / static_cast<float>(k)) * kTwoPi;
    s.points.push_back(white(r * std::cos(a), r * std::sin(a), z));
  }
  s.points.push_back(s.points.front());
}

void ShapeHandler::edge_strokes_into(std::span<const Vertex3> vertices, std::span<const Edge> edges,
                                     FrameGraph& out) {
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Vertex3& a = vertices[edges[i].first];
    const Vertex3& b = vertices[edges[i].second];
    Stroke& s = reuse_stroke(out, i);
    s.points.push_back(white(a.x, a.y, a.z));
    s.points.push_back(white(b.x, b.y, b.z));
  }
  truncate_frame(out, edges.size());
}

namespace {

constexpr std::array<Edge, 12> kCubeEdges = {
    {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};
constexpr std::array<Edge, 8> kPyramidEdges = {
    {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}}};
constexpr std::array<Edge, 12> kOctahedronEdges = {
    {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {1, 2}, {2, 3}, {3, 4}, {4, 1}}};

void sphere(float s, float d, std::uint32_t g, std::uint64_t m, FrameGraph& out) {
  const std::uint32_t rings = std::min<std::uint32_t>(g / 2, 6);
  const auto p = static_cast<std::uint32_t>(std::min<std::uint64_t>(m, 32));
  const std::uint32_t e = std::max<std::uint32_t>(p / 2, 6);
  out.reserve(rings + g);
  std::size_t n = 0;
  for (std::uint32_t j = 1; j <= rings; ++j) {
    const float phi = (static_cast<float>(j) / static_cast<float>(rings + 1) - 0.5f) * kPi;
    ShapeHandler::ring_stroke_into(p, s * std::cos(phi), d * std::sin(phi), reuse_stroke(out, n++));
  }
  for (std::uint32_t k = 0; k < g; ++k) {
    const float lambda = static_cast<float>(k) * kTwoPi / static_cast<float>(g);
    const float cl = std::cos(lambda);
    const float sl = std::sin(lambda);
    Stroke& meridian = reuse_stroke(out, n++);
    meridian.points.reserve(e + 1);
    for (std::uint32_t i = 0; i <= e; ++i) {
      const float phi = (static_cast<float>(i) / static_cast<float>(e) - 0.5f) * kPi;
      const float cp = std::cos(phi);
      meridian.points.push_back(white(s * cp * cl, s * cp * sl, d * std::sin(phi)));
    }
  }
  truncate_frame(out, n);
}

void cylinder(float s, float d, std::uint32_t g, std::uint64_t m, FrameGraph& out) {
  const auto p = static_cast<std::uint32_t>(std::min<std::uint64_t>(m, 48));
  out.reserve(2 + g);
  std::size_t n = 0;
  ShapeHandler::ring_stroke_into(p, s, d, reuse_stroke(out, n++));
  ShapeHandler::ring_stroke_into(p, s, -d, reuse_stroke(out, n++));
  for (std::uint32_t k = 0; k < g; ++k) {
    const float lambda = static_cast<float>(k) * kTwoPi / static_cast<float>(g);
    const float x = s * std::cos(lambda);
    const float y = s * std::sin(lambda);
    Stroke& line = reuse_stroke(out, n++);
    line.points.push_back(white(x, y, -d));
    line.points.push_back(white(x, y, d));
  }
  truncate_frame(out, n);
}

}  // namespace

void generate_solid_into(const clip::ShapeSettings& settings, std::uint64_t count, FrameGraph& out) {
  const float s = clamp01(settings.size);
  const float d = clamp01(settings.depth);
  const std::uint32_t g = std::clamp<std::uint32_t>(settings.segments, 4, 24);
  const std::uint64_t m = std::max<std::uint64_t>(count, 12);
  switch (settings.kind) {
    case ShapeKind::Cube: {
      const std::array<Vertex3, 8> v = {{{-s, -s, -d},
                                         {s, -s, -d},
                                         {s, s, -d},
                                         {-s, s, -d},
                                         {-s, -s, d},
                                         {s, -s, d},
                                         {s, s, d},
                                         {-s, s, d}}};
      return ShapeHandler::edge_strokes_into(v, kCubeEdges, out);
    }
    case ShapeKind::Pyramid: {
      const std::array<Vertex3, 5> v = {
          {{-s, -s, -d}, {s, -s, -d}, {s, s, -d}, {-s, s, -d}, {0.0f, 0.0f, d}}};
      return ShapeHandler::edge_strokes_into(v, kPyramidEdges, out);
    }
    case ShapeKind::Octahedron: {
      const std::array<Vertex3, 6> v = {{{0.0f, 0.0f, d},
                                         {s, 0.0f, 0.0f},
                                         {0.0f, s, 0.0f},
                                         {-s, 0.0f, 0.0f},
                                         {0.0f, -s, 0.0f},
                                         {0.0f, 0.0f, -d}}};
      return ShapeHandler::edge_strokes_into(v, kOctahedronEdges, out);
    }
    case ShapeKind::Sphere:
      return sphere(s, d, g, m, out);
    case ShapeKind::Cylinder:
      return cylinder(s, d, g, m, out);
    default:
      truncate_frame(out, 0);
  }
}

}  // namespace quorvexia::engine::graph
