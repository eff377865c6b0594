#include "engine/geometry/stroke.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvexia::engine::geometry {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Builder {
  StrokeMesh& mesh;
  float half;
  // Largest angle one arc step may sweep so the chord stays within the
  // tolerance of the true circle.
  float max_step;

  std::uint32_t vertex(const PolylinePoint& colour, float x, float y) {
    mesh.vertices.push_back({colour.r, colour.g, colour.b, colour.a, x, y});
    return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
  }
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh.indices.push_back(a);
    mesh.indices.push_back(b);
    mesh.indices.push_back(c);
  }
  // A fan around `centre` from angle `from` sweeping `sweep` radians.
  void fan(const PolylinePoint& centre, float from, float sweep) {
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / max_step)));
    const std::uint32_t middle = vertex(centre, centre.x, centre.y);
    std::uint32_t previous = vertex(centre, centre.x + half * std::cos(from), centre.y + half * std::sin(from));
    for (int i = 1; i <= steps; ++i) {
      const float angle = from + sweep * static_cast<float>(i) / static_cast<float>(steps);
      const std::uint32_t next = vertex(centre, centre.x + half * std::cos(angle), centre.y + half * std::sin(angle));
      triangle(middle, previous, next);
      previous = next;
    }
  }
  // The quad of one segment.
  void segment(const PolylinePoint& a, const PolylinePoint& b, float nx, float ny) {
    const std::uint32_t a0 = vertex(a, a.x + nx * half, a.y + ny * half);
    const std::uint32_t a1 = vertex(a, a.x - nx * half, a.y - ny * half);
    const std::uint32_t b0 = vertex(b, b.x + nx * half, b.y + ny * half);
    const std::uint32_t b1 = vertex(b, b.x - nx * half, b.y - ny * half);
    triangle(a0, a1, b0);
    triangle(b0, a1, b1);
  }

  void stroke(std::span<const PolylinePoint> line) {
    const std::size_t n = line.size();
    float previous_angle = 0.0f;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const PolylinePoint& a = line[i];
      const PolylinePoint& b = line[i + 1];
      const float dx = b.x - a.x;
      const float dy = b.y - a.y;
      const float length = std::hypot(dx, dy);
      if (!(length > 0.0f)) continue;
      const float angle = std::atan2(dy, dx);
      // Normal on the left of the direction of travel.
      const float nx = -dy / length;
      const float ny = dx / length;
      if (i == 0) {
        // Start cap: the half circle behind the first vertex.
        fan(a, angle + kPi / 2.0f, kPi);
      } else {
        // Join: the wedge on the outer side of the turn; the inner side is
        // covered by the two segments' overlap.
        float turn = angle - previous_angle;
        while (turn > kPi) turn -= 2.0f * kPi;
        while (turn < -kPi) turn += 2.0f * kPi;
        if (std::fabs(turn) > 1e-4f) {
          // A left turn opens the right side and the reverse.
          const float side = turn > 0.0f ? -kPi / 2.0f : kPi / 2.0f;
          fan(a, previous_angle + side, turn);
        }
      }
      segment(a, b, nx, ny);
      previous_angle = angle;
      if (i + 2 == n) fan(b, angle - kPi / 2.0f, kPi);  // end cap
    }
  }
};

}  // namespace

void tessellate_strokes(const Polylines& lines, StrokeMesh& mesh, float width) {
  mesh.clear();
  if (!(width > 0.0f) || !std::isfinite(width)) return;
  const float half = width * 0.5f;
  const float max_step =
      half > kStrokeTolerance ? 2.0f * std::acos(1.0f - kStrokeTolerance / half) : kPi / 2.0f;
  Builder builder{mesh, half, max_step};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto line = lines.line(i);
    if (line.size() >= 2) builder.stroke(line);
  }
}

}  // namespace quorvexia::engine::geometry
