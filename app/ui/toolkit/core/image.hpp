// An RGBA8 image, rows top to bottom, straight alpha: screenshots, cursor
// images, texture uploads.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvexia::app::ui::toolkit {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width·height·4 bytes

  static Image blank(int w, int h) {
    return {w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  }
  std::uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  const std::uint8_t* pixel(int x, int y) const {
    return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
};

}  // namespace quorvexia::app::ui::toolkit
