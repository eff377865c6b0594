// Settling colliding tempo points.
#include "runtime/timeline_editor/tempo_points.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>

namespace quorvexia::runtime {

namespace {

void sort_by_frame(std::vector<engine::TempoPoint>& points) {
  std::ranges::sort(
      points, [](const auto& a, const auto& b) { return std::tie(a.frame, a.id) < std::tie(b.frame, b.id); });
}

}  // namespace

void settle_tempo_points(std::vector<engine::TempoPoint>& points,
                         const std::vector<std::uint64_t>& giving_way) {
  sort_by_frame(points);
  std::set<std::uint64_t> taken;
  const auto place = [&](engine::TempoPoint& point) {
    // The last frame cannot move on: a point pushed that far stays there.
    while (taken.contains(point.frame) && point.frame < std::numeric_limits<std::uint64_t>::max())
      ++point.frame;
    taken.insert(point.frame);
  };
  const auto gives_way = [&](const engine::TempoPoint& point) {
    return std::ranges::find(giving_way, point.id) != giving_way.end();
  };
  for (auto& point : points) {
    if (!gives_way(point)) place(point);
  }
  for (auto& point : points) {
    if (gives_way(point)) place(point);
  }
  sort_by_frame(points);
}

}  // namespace quorvexia::runtime
