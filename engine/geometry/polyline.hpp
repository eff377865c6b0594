// Pixel-space polylines of a flat point frame: lit runs between blanks, cut
// where the path turns by more than a right angle, so a stroker's round
// joins never fold back over a line. Every preview (GPU, thumbnails,
// recordings) draws from these.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/vectorizer/point.hpp"

namespace quorvexia::engine::geometry {

// One polyline vertex: pixel position and colour (0..1).
struct PolylinePoint {
  float x = 0.0f;
  float y = 0.0f;
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
};

// All polylines of a frame as one flat list and the index of each one's
// first vertex; kept by the caller and refilled, so a warm build allocates
// nothing.
struct Polylines {
  std::vector<PolylinePoint> points;
  std::vector<std::uint32_t> starts;

  std::size_t size() const { return starts.size(); }
  std::span<PolylinePoint> line(std::size_t i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : points.size();
    return {points.data() + starts[i], end - starts[i]};
  }
  std::span<const PolylinePoint> line(std::size_t i) const {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : points.size();
    return {points.data() + starts[i], end - starts[i]};
  }
  void clear() {
    points.clear();
    starts.clear();
  }
};

// Whether the point ends a polyline instead of drawing: a blanked travel
// point, or a coloured point whose colour is black.
bool is_blank(const vectorizer::Point& p);

// Replaces `out` with the frame's polylines: each lit point at
// ((x + 1) / 2 × scale.x + offset.x, (y + 1) / 2 × scale.y + offset.y), its
// own colour or white, alpha 1. A point within 0.001 pixel of the previous
// one on both axes is skipped; an isolated lit point is a polyline of one
// vertex.
void build_lines_with_offset(std::span<const vectorizer::Point> points, float scale_x, float scale_y,
                             float offset_x, float offset_y, Polylines& out);

inline void build_lines(std::span<const vectorizer::Point> points, float width, float height, Polylines& out) {
  build_lines_with_offset(points, width, height, 0.0f, 0.0f, out);
}

}  // namespace quorvexia::engine::geometry
