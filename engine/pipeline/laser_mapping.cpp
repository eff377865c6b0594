#include "engine/pipeline/laser_mapping.hpp"

#include <algorithm>

namespace quorvexia::engine::pipeline {

std::optional<Point2> apply_corner_mapping(const LaserCorners& corners, float u, float v) {
  return corners.map_bilinear(u, v);
}

std::optional<Point2> map_unit_point(const LaserCorners& corners, const std::optional<Homography>& homography,
                                     float u, float v) {
  return homography ? homography->map(u, v) : corners.map_bilinear(u, v);
}

std::optional<FlatPoint> map_point_to_laser(const FlatPoint& point, const LaserCorners& corners,
                                            const std::optional<Homography>& homography) {
  const auto mapped = map_unit_point(corners, homography, (point.x + 1.0f) / 2.0f, (point.y + 1.0f) / 2.0f);
  if (!mapped) return std::nullopt;
  FlatPoint out = point;
  out.x = 2.0f * (*mapped)[0] - 1.0f;
  out.y = 2.0f * (*mapped)[1] - 1.0f;
  return out;
}

ZoneReduction blind_zone_reduction_at_mapped_point(std::span<const laser::BlindZone> zones, float x,
                                                   float y) {
  float reduction = 0.0f;
  for (const laser::BlindZone& zone : zones) {
    if (!zone.corners.contains(x, y)) continue;
    const float p = zone.power_reduction;
    const float z = p >= 0.0f ? std::min(p, 1.0f) : 1.0f;  // NaN fails p >= 0
    reduction = std::max(reduction, z);
  }
  return ZoneReduction{reduction == 1.0f, reduction};
}

}  // namespace quorvexia::engine::pipeline
