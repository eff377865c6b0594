#include "app/ui/toolkit/paint/cursors.hpp"

#include <cmath>
#include <cstdint>

namespace quorvexia::app::ui::toolkit {

namespace {
constexpr int kSize = 24;

struct Shape {
  virtual ~Shape() = default;
  virtual bool inside(float x, float y) const = 0;
};

float dist(float x, float y, float cx, float cy) { return std::hypot(x - cx, y - cy); }

// Fills the shape white and rings it with one pixel of black, so it shows
// on light and dark backgrounds alike.
Image rasterize(const Shape& shape) {
  Image image = Image::blank(kSize, kSize);
  auto in = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kSize && y < kSize &&
           shape.inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
  };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      std::uint8_t* p = image.pixel(x, y);
      if (in(x, y)) {
        p[0] = p[1] = p[2] = p[3] = 255;
        continue;
      }
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1 && !edge; ++dx) edge = in(x + dx, y + dy);
      if (edge) {
        p[0] = p[1] = p[2] = 0;
        p[3] = 255;
      }
    }
  }
  return image;
}

struct OpenHand final : Shape {
  bool inside(float x, float y) const override {
    if (x >= 6 && x <= 18 && y >= 10 && y <= 19 && dist(x, y, 12, 14) < 8.5f) return true;
    for (int k = 0; k < 4; ++k) {
      const float fx = 7.0f + 3.0f * static_cast<float>(k);
      if (std::abs(x - fx) <= 1.1f && y >= 4 + (k == 0 || k == 3 ? 2 : 0) && y <= 11) return true;
    }
    return x >= 3 && x <= 7 && y >= 12 && y <= 15 && (x - 3) >= (15 - y) * 0.5f;  // thumb
  }
};

struct ClosedHand final : Shape {
  bool inside(float x, float y) const override {
    if (x >= 6 && x <= 18 && y >= 9 && y <= 19 && dist(x, y, 12, 14) < 8.5f) return true;
    for (int k = 0; k < 4; ++k)
      if (dist(x, y, 7.5f + 3.0f * static_cast<float>(k), 9.0f) <= 1.8f) return true;
    return false;
  }
};

struct ArrowWithPlus final : Shape {
  bool inside(float x, float y) const override {
    const bool arrow = x >= 2 && y >= 2 && y <= 16 && (x - 2) <= (y - 2) * 0.65f;
    const bool stem = y >= 12 && y <= 19 && x >= 5 && x <= 7.5f && (x - 5) >= (y - 12) * 0.2f;
    const bool plus = (std::abs(x - 17) <= 1.2f && std::abs(y - 17) <= 4.5f) ||
                      (std::abs(y - 17) <= 1.2f && std::abs(x - 17) <= 4.5f);
    return arrow || stem || plus;
  }
};

struct Forbidden final : Shape {
  bool inside(float x, float y) const override {
    const float d = dist(x, y, 12, 12);
    if (d >= 7.0f && d <= 9.5f) return true;
    return d < 8.0f && std::abs((x - 12) - (y - 12)) <= 1.6f;
  }
};

struct DiagonalArrows final : Shape {
  explicit DiagonalArrows(bool mirrored) : mirrored_(mirrored) {}
  bool inside(float x, float y) const override {
    if (mirrored_) x = kSize - x;
    const bool shaft = std::abs(x - y) <= 1.3f && x >= 5 && x <= 19;
    const bool head_a = x >= 3 && y >= 3 && x + y <= 13;
    const bool head_b = x <= 21 && y <= 21 && x + y >= 35;
    return shaft || head_a || head_b;
  }
  bool mirrored_;
};
}  // namespace

std::optional<CursorImage> cursor_image(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::Grab:
      return CursorImage{rasterize(OpenHand{}), 12, 12};
    case CursorIcon::Grabbing:
      return CursorImage{rasterize(ClosedHand{}), 12, 12};
    case CursorIcon::Copy:
      return CursorImage{rasterize(ArrowWithPlus{}), 2, 2};
    case CursorIcon::NotAllowed:
      return CursorImage{rasterize(Forbidden{}), 12, 12};
    case CursorIcon::ResizeNwse:
      return CursorImage{rasterize(DiagonalArrows(false)), 12, 12};
    case CursorIcon::ResizeNesw:
      return CursorImage{rasterize(DiagonalArrows(true)), 12, 12};
    default:
      return std::nullopt;
  }
}

}  // namespace quorvexia::app::ui::toolkit
