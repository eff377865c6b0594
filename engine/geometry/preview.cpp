#include "engine/geometry/preview.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/geometry/polyline.hpp"
#include "engine/geometry/stroke.hpp"

namespace quorvexia::engine::geometry {

namespace {

constexpr std::array<float, kSmoothingTaps> make_weights() {
  std::array<float, kSmoothingTaps> w{};
  for (int k = 0; k < kSmoothingTaps; ++k) {
    const float t = static_cast<float>(k) / 10.0f - 0.5f;
    w[k] = 11.0f * (1.0f - 4.0f * t * t);
  }
  return w;
}
constexpr std::array<float, kSmoothingTaps> kWeights = make_weights();

// What one thread reuses between builds.
struct Scratch {
  std::vector<vectorizer::Point> smoothed;
  Polylines lines;
  StrokeMesh mesh;
};
Scratch& thread_scratch() {
  thread_local Scratch scratch;
  return scratch;
}

// At least 1, and 1 for a value that is not a number.
float at_least_one(float v) { return v >= 1.0f ? v : 1.0f; }

// The scanner lags: each point is drawn where it and the ten points before
// it average out, the frame read as a closed loop.
void smooth(std::span<const vectorizer::Point> in, std::vector<vectorizer::Point>& out) {
  out.assign(in.begin(), in.end());
  const std::size_t n = in.size();
  float total = 0.0f;
  for (float w : kWeights) total += w;
  for (std::size_t j = 0; j < n; ++j) {
    float x = 0.0f;
    float y = 0.0f;
    for (std::size_t k = 0; k < kSmoothingTaps; ++k) {
      const std::size_t index = (j + n - (k % n)) % n;
      x += kWeights[k] * in[index].x;
      y += kWeights[k] * in[index].y;
    }
    out[j].x = x / total;
    out[j].y = y / total;
  }
}

// A long segment is drawn fast and so dimly: alpha fades to nothing over a
// fifth of the rectangle.
void dim_by_velocity(Polylines& lines, float gx, float gy) {
  for (std::size_t l = 0; l < lines.size(); ++l) {
    auto line = lines.line(l);
    for (std::size_t i = 1; i < line.size(); ++i) {
      const float dx = (line[i].x - line[i - 1].x) / gx;
      const float dy = (line[i].y - line[i - 1].y) / gy;
      const float d = std::sqrt(dx * dx + dy * dy);
      line[i].a *= std::max(0.0f, 1.0f - 5.0f * d);
    }
  }
}

}  // namespace

std::span<const float, kSmoothingTaps> smoothing_weights() { return kWeights; }

PrebuiltGeometry PrebuiltGeometry::take(GeometryBuffers& buffers) {
  PrebuiltGeometry out;
  out.vertices = std::make_shared<const std::vector<StrokeVertex>>(std::move(buffers.vertices));
  out.indices = std::make_shared<const std::vector<std::uint32_t>>(std::move(buffers.indices));
  out.dots = std::make_shared<const std::vector<DotInstance>>(std::move(buffers.dots));
  buffers.vertices.clear();
  buffers.indices.clear();
  buffers.dots.clear();
  return out;
}

PrebuiltGeometry PrebuiltGeometry::empty() {
  // One set for the process: a frame without geometry hands uploaders the
  // arrays they already hold.
  static const PrebuiltGeometry none = [] {
    GeometryBuffers buffers;
    return take(buffers);
  }();
  return none;
}

void build_geometry_into(const GeometryParams& params, GeometryBuffers& out) {
  out.vertices.clear();
  out.indices.clear();
  out.dots.clear();
  if (params.points.empty()) return;

  Scratch& scratch = thread_scratch();
  std::span<const vectorizer::Point> points = params.points;
  if (params.laser_limitations) {
    smooth(points, scratch.smoothed);
    points = scratch.smoothed;
  }

  const float lw = params.line_width;
  build_lines_with_offset(points, at_least_one(params.size_x - lw), at_least_one(params.size_y - lw), lw / 2.0f,
                          lw / 2.0f, scratch.lines);

  const float gx = at_least_one(params.size_x);
  const float gy = at_least_one(params.size_y);
  if (params.velocity_dimming) dim_by_velocity(scratch.lines, gx, gy);

  for (std::size_t l = 0; l < scratch.lines.size(); ++l) {
    const auto line = scratch.lines.line(l);
    if (line.size() != 1) continue;
    const PolylinePoint& p = line[0];
    out.dots.push_back({{p.x / gx, p.y / gy}, {p.r, p.g, p.b, p.a}, {lw / 2.0f / gx, lw / 2.0f / gy}});
  }

  tessellate_strokes(scratch.lines, scratch.mesh, lw);
  out.vertices.reserve(scratch.mesh.vertices.size());
  for (const ColorVertex& v : scratch.mesh.vertices)
    out.vertices.push_back({{v.x / gx, v.y / gy}, {v.r, v.g, v.b, v.a}});
  out.indices.assign(scratch.mesh.indices.begin(), scratch.mesh.indices.end());
}

}  // namespace quorvexia::engine::geometry
