#include "engine/input/sampling.hpp"

namespace quorvexia::engine::input {

void sample_polyline_to_path_points(std::span<const Vec2> points, std::uint8_t r, std::uint8_t g,
                                    std::uint8_t b, std::vector<PathPoint>& out, float spacing) {
  walk_evenly(points, spacing, [&](Vec2 p) { out.push_back(PathPoint{p.x, p.y, 0.0f, r, g, b}); });
}

}  // namespace quorvexia::engine::input
