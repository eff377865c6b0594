#include "engine/laser/laser_frame.hpp"

#include <utility>

namespace quorvexia::engine::laser {

LaserFrame LaserFrame::make(std::uint32_t pps, LaserPoints points) {
  LaserFrame frame;
  frame.points = std::make_shared<LaserPoints>(std::move(points));
  frame.pps = pps;
  return frame;
}

SharedLaserPoints LaserFrame::shared_points() const {
  if (points) return points;
  static const SharedLaserPoints kEmpty = std::make_shared<const LaserPoints>();
  return kEmpty;
}

void LaserFrame::pad_to_size(std::uint64_t n) {
  const std::uint64_t count = size();
  if (count == 0 || count >= n) return;
  const LaserPoint last = points->back();
  // Another holder may be reading the list on another thread: give this
  // frame its own copy instead of changing theirs.
  if (points.use_count() > 1) points = std::make_shared<LaserPoints>(*points);
  points->reserve(n);
  points->resize(n, LaserPoint::blank_at(last.x, last.y));
  unpadded_len = count;
}

}  // namespace quorvexia::engine::laser
