// Shaping traced outlines into short, smooth laser paths: Ramer-Douglas-
// Peucker simplification (to a tolerance or a point count), neighbour
// smoothing, and nearest-neighbour ordering of the finished paths.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/vectorizer/point.hpp"

namespace quorvexia::engine::vectorizer {

struct SimplifyScratch {
  std::vector<bool> keep;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::vector<Point> spare;
};

// Keeps the points farther than `tolerance` from the chord of their range.
void rdp_simplify_into(std::span<const Point> points, SimplifyScratch& scratch, std::vector<Point>& out,
                       float tolerance);
// At most `target` points, by bisecting the tolerance over 0..1 (20 steps);
// more when even tolerance 1.0 keeps more.
void simplify_to_count_into(std::span<const Point> points, std::size_t target, SimplifyScratch& scratch,
                            std::vector<Point>& out);
// `passes` rounds of 1/4, 1/2, 1/4 neighbour averaging; the ends of an open
// path stay. Averaged points lose their colour. `scratch` is swapped with the
// path on each pass.
void smooth_path_inplace(std::vector<Point>& path, std::uint8_t passes, bool closed,
                         std::vector<Point>& scratch);

struct OrderedPath {
  std::vector<Point> points;
  bool closed = false;
};

// Chains the paths from the cursor, each next path entered at its end
// nearest the cursor (reversed when that is its last point).
void order_paths_nearest_neighbor(std::vector<OrderedPath>& paths, Point& cursor);

// One frame as a flat list of points, shared by the output and previews.
class PointFrame {
 public:
  PointFrame() : points_(std::make_shared<const std::vector<Point>>()) {}
  explicit PointFrame(std::shared_ptr<const std::vector<Point>> points) : points_(std::move(points)) {}

  const std::vector<Point>& points() const { return *points_; }
  const std::shared_ptr<const std::vector<Point>>& shared() const { return points_; }

  // Colours scaled by `factor` clamped to 0..1, rounded; a factor of 1 or
  // more returns this frame's own list uncopied.
  PointFrame with_scaled_colors(float factor) const;

 private:
  std::shared_ptr<const std::vector<Point>> points_;
};

}  // namespace quorvexia::engine::vectorizer
