#include "engine/pipeline/laser_transform.hpp"

#include <algorithm>
#include <cmath>

#include "engine/pipeline/laser_mapping.hpp"

namespace quorvexia::engine::pipeline {

bool maps_identically(const laser::Laser& laser) {
  static constexpr LaserCorners kWholeField{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
  return laser.blind_zones.empty() && !laser.perspective_correction && laser.corners == kWholeField;
}

bool within_frame_square(const Stroke& stroke) {
  return std::all_of(stroke.points.begin(), stroke.points.end(),
                     [](const PathPoint& p) { return std::fabs(p.x) <= 1.0f && std::fabs(p.y) <= 1.0f; });
}

std::optional<LaserMappedPoint> map_through_laser_corners(const LaserCorners& corners,
                                                          const std::optional<Homography>& homography,
                                                          std::span<const laser::BlindZone> zones, float x,
                                                          float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  const float u_raw = (x + 1.0f) / 2.0f;
  const float v_raw = (y + 1.0f) / 2.0f;
  const float u = std::clamp(u_raw, 0.0f, 1.0f);
  const float v = std::clamp(v_raw, 0.0f, 1.0f);
  const auto mapped = map_unit_point(corners, homography, u, v);
  if (!mapped) return std::nullopt;
  const float mx = (*mapped)[0];
  const float my = (*mapped)[1];

  LaserMappedPoint out;
  out.input_clamped = u != u_raw || v != v_raw;
  out.outside_projection = mx < 0.0f || my < 0.0f || mx > 1.0f || my > 1.0f;
  const ZoneReduction zone = blind_zone_reduction_at_mapped_point(zones, mx, my);
  out.power_reduction = zone.reduction;
  out.fully_blind = zone.fully_blind;
  out.position = {2.0f * std::clamp(mx, 0.0f, 1.0f) - 1.0f, 2.0f * std::clamp(my, 0.0f, 1.0f) - 1.0f};
  return out;
}

void map_and_split_exclusion_zones(const Stroke& stroke, const LaserCorners& corners,
                                   const std::optional<Homography>& homography,
                                   std::span<const laser::BlindZone> zones, PathFrame& out,
                                   StrokeStore* store) {
  Stroke run = take_stroke(store);
  auto flush = [&] {
    if (run.points.empty()) return;
    run.trimmed = stroke.trimmed;
    run.preordered = stroke.preordered;
    out.push_back(std::move(run));
    run = take_stroke(store);
  };
  const std::size_t n = stroke.points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const PathPoint& p = stroke.points[i];
    const auto m = map_through_laser_corners(corners, homography, zones, p.x, p.y);
    if (!m || !m->drawable()) {
      flush();
      continue;
    }
    // A run starts with room for the rest of the stroke, so that it is
    // not regrown point by point.
    if (run.points.empty()) run.points.reserve(n - i);
    PathPoint kept = p;
    kept.x = m->position[0];
    kept.y = m->position[1];
    run.points.push_back(kept);
  }
  flush();
  if (store) store->give_back(std::move(run));
}

PathFrame map_and_split_exclusion_zones(std::span<const Stroke> strokes, const LaserCorners& corners,
                                        const std::optional<Homography>& homography,
                                        std::span<const laser::BlindZone> zones) {
  PathFrame out;
  for (const Stroke& s : strokes) map_and_split_exclusion_zones(s, corners, homography, zones, out);
  return out;
}

}  // namespace quorvexia::engine::pipeline
