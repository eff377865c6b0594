#include "engine/geometry/polyline.hpp"

#include <cmath>
#include <numbers>

namespace quorvexia::engine::geometry {

bool is_blank(const vectorizer::Point& p) {
  if (!(p.has_color & 1)) return p.blank == 1;
  return p.blank != 0 || (p.r == 0 && p.g == 0 && p.b == 0);
}

namespace {
// A turn of more than a right angle between the segment ending at `c` and
// the one leaving it.
bool turns_back(const PolylinePoint& p, const PolylinePoint& c, const PolylinePoint& n) {
  const float a1 = std::atan2(p.x - c.x, c.y - p.y);
  const float a2 = std::atan2(c.x - n.x, n.y - c.y);
  const float turn = std::fabs(a2 - a1) / std::numbers::pi_v<float>;
  return turn > 0.5f && turn < 1.5f;
}
}  // namespace

void build_lines_with_offset(std::span<const vectorizer::Point> points, float scale_x, float scale_y,
                             float offset_x, float offset_y, Polylines& out) {
  out.clear();
  // Index of the current polyline's first vertex; equal to the list's size
  // while no polyline is open.
  std::size_t open = 0;
  auto close = [&] {
    if (out.points.size() > open) out.starts.push_back(static_cast<std::uint32_t>(open));
    open = out.points.size();
  };
  for (const vectorizer::Point& p : points) {
    if (is_blank(p)) {
      close();
      continue;
    }
    PolylinePoint v;
    v.x = (p.x + 1.0f) * 0.5f * scale_x + offset_x;
    v.y = (p.y + 1.0f) * 0.5f * scale_y + offset_y;
    if (p.has_color & 1) {
      v.r = p.r / 255.0f;
      v.g = p.g / 255.0f;
      v.b = p.b / 255.0f;
    } else {
      v.r = v.g = v.b = 1.0f;
    }
    const std::size_t count = out.points.size() - open;
    if (count > 0) {
      const PolylinePoint& last = out.points.back();
      if (std::fabs(v.x - last.x) < 0.001f && std::fabs(v.y - last.y) < 0.001f) continue;
    }
    if (count >= 2) {
      const PolylinePoint c = out.points.back();
      if (turns_back(out.points[out.points.size() - 2], c, v)) {
        close();
        // The new polyline starts where the old one ended, in the new
        // point's colour.
        PolylinePoint start = v;
        start.x = c.x;
        start.y = c.y;
        out.points.push_back(start);
      }
    }
    out.points.push_back(v);
  }
  close();
}

}  // namespace quorvexia::engine::geometry
