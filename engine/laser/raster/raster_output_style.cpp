#include "engine/laser/raster/raster_output_style.hpp"

#include <algorithm>
#include <cmath>

#include "engine/laser/laser.hpp"

namespace quorvexia::engine::laser {

namespace {
float repaired(float value, float fallback, float lo, float hi) {
  return std::clamp(std::isfinite(value) ? value : fallback, lo, hi);
}
}  // namespace

RasterOutputStyle RasterOutputStyle::normalized() const {
  const RasterOutputStyle defaults;
  RasterOutputStyle out = *this;
  out.line_width = repaired(line_width, defaults.line_width, 1.0f, 20.0f);
  out.afterglow = repaired(afterglow, defaults.afterglow, 0.0f, 1.0f);
  out.afterglow_blur = repaired(afterglow_blur, defaults.afterglow_blur, 0.0f, 1.0f);
  out.glow = repaired(glow, defaults.glow, 0.0f, 1.0f);
  return out;
}

void normalize_raster_output_styles(std::span<Laser> lasers) {
  for (Laser& laser : lasers) laser.raster_output_style = laser.raster_output_style.normalized();
}

}  // namespace quorvexia::engine::laser
