#include "engine/laser/laser.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/util/log.hpp"

namespace quorvexia::engine::laser {

namespace {
const log::Logger& laser_logger() {
  static const log::Logger& l = log::get("quorvexia_engine::laser");
  return l;
}
}  // namespace

float repaired_power_reduction(float value) {
  if (!std::isfinite(value)) return 1.0f;
  return std::clamp(value, 0.0f, 1.0f);
}

void sanitize_laser_config(Laser& laser) {
  laser.corners = laser.corners.sanitized();
  laser.raster_output_style = laser.raster_output_style.normalized();

  const std::size_t before = laser.blind_zones.size();
  std::erase_if(laser.blind_zones, [](const BlindZone& z) { return !z.corners.is_valid_for_blind_zone(); });
  if (const std::size_t dropped = before - laser.blind_zones.size(); dropped > 0) {
    laser_logger().warn("Laser {}: dropped {} invalid blind laser(s) on load", laser.id, dropped);
  }

  for (BlindZone& zone : laser.blind_zones) {
    const float repaired = repaired_power_reduction(zone.power_reduction);
    // A stored NaN never equals its repair, so it is always reported.
    if (repaired != zone.power_reduction) {
      laser_logger().warn("Laser {} blind zone {}: corrected invalid power reduction {} -> {}", laser.id,
                          zone.id, zone.power_reduction, repaired);
      zone.power_reduction = repaired;
    }
  }
}

}  // namespace quorvexia::engine::laser
