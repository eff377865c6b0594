#include "app/ui/toolkit/paint/color.hpp"

#include <algorithm>
#include <cmath>

namespace quorvexia::app::ui::toolkit {

Color32 Color32::multiply_alpha(float factor) const {
  const float f = std::clamp(factor, 0.0f, 1.0f);
  auto scale = [f](std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(c * f)); };
  return {scale(r), scale(g), scale(b), scale(a)};
}

void Color32::to_unmultiplied(std::uint8_t out[4]) const {
  if (a == 0) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  auto unmultiply = [this](std::uint8_t c) {
    return static_cast<std::uint8_t>(std::min(255u, (static_cast<unsigned>(c) * 255u + a / 2u) / a));
  };
  out[0] = unmultiply(r);
  out[1] = unmultiply(g);
  out[2] = unmultiply(b);
  out[3] = a;
}

std::uint32_t Color32::to_imu32() const {
  std::uint8_t c[4];
  to_unmultiplied(c);
  return static_cast<std::uint32_t>(c[0]) | (static_cast<std::uint32_t>(c[1]) << 8) |
         (static_cast<std::uint32_t>(c[2]) << 16) | (static_cast<std::uint32_t>(c[3]) << 24);
}

}  // namespace quorvexia::app::ui::toolkit
