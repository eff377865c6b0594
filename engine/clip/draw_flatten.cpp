// Flattening a draw object's chain of cubic Bezier segments into a polyline.
#include "engine/clip/draw_document.hpp"

namespace quorvexia::engine::clip {

namespace {

// The cubic through p0, c1, c2, p3 at t.
Point2 cubic_at(const Point2& p0, const Point2& c1, const Point2& c2, const Point2& p3, float t) {
  const float u = 1.0f - t;
  const float w0 = u * u * u;
  const float w1 = 3.0f * u * u * t;
  const float w2 = 3.0f * u * t * t;
  const float w3 = t * t * t;
  return Point2{w0 * p0[0] + w1 * c1[0] + w2 * c2[0] + w3 * p3[0],
                w0 * p0[1] + w1 * c1[1] + w2 * c2[1] + w3 * p3[1]};
}

}  // namespace

void DrawObject::flatten_into(std::uint32_t samples, std::vector<Point2>& out) const {
  out.clear();
  if (anchors.empty()) return;
  out.push_back(anchors.front().point);
  const std::size_t count = anchors.size();
  if (count == 1) return;
  const std::uint32_t n = samples == 0 ? 1 : samples;
  const std::size_t segments = closed ? count : count - 1;
  out.reserve(1 + segments * n);
  const float nf = static_cast<float>(n);
  for (std::size_t j = 0; j < segments; ++j) {
    const Anchor& a = anchors[j];
    const Anchor& b = anchors[(j + 1) % count];
    for (std::uint32_t k = 1; k < n; ++k)
      out.push_back(cubic_at(a.point, a.out_handle, b.in_handle, b.point, static_cast<float>(k) / nf));
    // t = 1 lands on the end anchor exactly.
    out.push_back(b.point);
  }
}

std::vector<Point2> DrawObject::flatten(std::uint32_t samples) const {
  std::vector<Point2> out;
  flatten_into(samples, out);
  return out;
}

}  // namespace quorvexia::engine::clip
