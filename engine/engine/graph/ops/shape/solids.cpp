#include "engine/engine/graph/ops/shape/solids.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine/graph/ops/shape/shape_math.hpp"

namespace quorvexia::engine::graph {

using namespace shape_math;
using clip::ShapeKind;
using Edge = std::pair<std::uint8_t, std::uint8_t>;

Stroke ShapeHandler::ring_stroke(std::uint32_t k, float r, float z) {
  Stroke s;
  if (k == 0) return s;
  s.points.reserve(static_cast<std::size_t>(k) + 1);
  for (std::uint32_t i = 0; i < k; ++i) {
    const float a = (static_cast<float>(i) / static_cast<float>(k)) * kTwoPi;
    s.points.push_back(white(r * std::cos(a), r * std::sin(a), z));
  }
  s.points.push_back(s.points.front());
  return s;
}

std::vector<Stroke> ShapeHandler::edge_strokes(std::span<const Vertex3> vertices, std::span<const Edge> edges) {
  std::vector<Stroke> out(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Vertex3& a = vertices[edges[i].first];
    const Vertex3& b = vertices[edges[i].second];
    out[i].points = {white(a.x, a.y, a.z), white(b.x, b.y, b.z)};
  }
  return out;
}

namespace {

constexpr std::array<Edge, 12> kCubeEdges = {
    {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};
constexpr std::array<Edge, 8> kPyramidEdges = {{{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}}};
constexpr std::array<Edge, 12> kOctahedronEdges = {
    {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {1, 2}, {2, 3}, {3, 4}, {4, 1}}};

std::vector<Stroke> sphere(float s, float d, std::uint32_t g, std::uint64_t m) {
  const std::uint32_t rings = std::min<std::uint32_t>(g / 2, 6);
  const auto p = static_cast<std::uint32_t>(std::min<std::uint64_t>(m, 32));
  const std::uint32_t e = std::max<std::uint32_t>(p / 2, 6);
  std::vector<Stroke> out;
  out.reserve(rings + g);
  for (std::uint32_t j = 1; j <= rings; ++j) {
    const float phi = (static_cast<float>(j) / static_cast<float>(rings + 1) - 0.5f) * kPi;
    out.push_back(ShapeHandler::ring_stroke(p, s * std::cos(phi), d * std::sin(phi)));
  }
  for (std::uint32_t k = 0; k < g; ++k) {
    const float lambda = static_cast<float>(k) * kTwoPi / static_cast<float>(g);
    const float cl = std::cos(lambda);
    const float sl = std::sin(lambda);
    Stroke meridian;
    meridian.points.reserve(e + 1);
    for (std::uint32_t i = 0; i <= e; ++i) {
      const float phi = (static_cast<float>(i) / static_cast<float>(e) - 0.5f) * kPi;
      const float cp = std::cos(phi);
      meridian.points.push_back(white(s * cp * cl, s * cp * sl, d * std::sin(phi)));
    }
    out.push_back(std::move(meridian));
  }
  return out;
}

std::vector<Stroke> cylinder(float s, float d, std::uint32_t g, std::uint64_t m) {
  const auto p = static_cast<std::uint32_t>(std::min<std::uint64_t>(m, 48));
  std::vector<Stroke> out;
  out.reserve(2 + g);
  out.push_back(ShapeHandler::ring_stroke(p, s, d));
  out.push_back(ShapeHandler::ring_stroke(p, s, -d));
  for (std::uint32_t k = 0; k < g; ++k) {
    const float lambda = static_cast<float>(k) * kTwoPi / static_cast<float>(g);
    const float x = s * std::cos(lambda);
    const float y = s * std::sin(lambda);
    Stroke line;
    line.points = {white(x, y, -d), white(x, y, d)};
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace

std::vector<Stroke> generate_solid(const clip::ShapeSettings& settings, std::uint64_t count) {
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
      return ShapeHandler::edge_strokes(v, kCubeEdges);
    }
    case ShapeKind::Pyramid: {
      const std::array<Vertex3, 5> v = {{{-s, -s, -d}, {s, -s, -d}, {s, s, -d}, {-s, s, -d}, {0.0f, 0.0f, d}}};
      return ShapeHandler::edge_strokes(v, kPyramidEdges);
    }
    case ShapeKind::Octahedron: {
      const std::array<Vertex3, 6> v = {
          {{0.0f, 0.0f, d}, {s, 0.0f, 0.0f}, {0.0f, s, 0.0f}, {-s, 0.0f, 0.0f}, {0.0f, -s, 0.0f}, {0.0f, 0.0f, -d}}};
      return ShapeHandler::edge_strokes(v, kOctahedronEdges);
    }
    case ShapeKind::Sphere: return sphere(s, d, g, m);
    case ShapeKind::Cylinder: return cylinder(s, d, g, m);
    default: return {};
  }
}

}  // namespace quorvexia::engine::graph
