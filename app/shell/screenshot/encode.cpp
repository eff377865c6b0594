#include "app/shell/screenshot/encode.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace quorvexia::app::screenshot {

namespace {

constexpr double kRadius = 3.0;

double sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double lanczos(double x) { return std::abs(x) < kRadius ? sinc(x) * sinc(x / kRadius) : 0.0; }

// For each destination sample: the first source index and its weights.
struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;  // `width` per sample
  int width = 0;
};

Taps taps_for(int src, int dst) {
  Taps t;
  const double ratio = static_cast<double>(src) / dst;
  // Shrinking widens the filter so that every source pixel counts.
  const double stretch = std::max(1.0, ratio);
  const double support = kRadius * stretch;
  t.width = static_cast<int>(std::ceil(support)) * 2 + 1;
  t.first.resize(dst);
  t.count.resize(dst);
  t.weights.assign(static_cast<std::size_t>(dst) * t.width, 0.0f);
  for (int i = 0; i < dst; ++i) {
    const double center = (i + 0.5) * ratio;
    const int lo = std::max(0, static_cast<int>(std::floor(center - support)));
    const int hi = std::min(src - 1, static_cast<int>(std::ceil(center + support)));
    double sum = 0.0;
    const int n = std::min(hi - lo + 1, t.width);
    for (int k = 0; k < n; ++k) sum += lanczos((lo + k + 0.5 - center) / stretch);
    for (int k = 0; k < n; ++k) {
      const double w = lanczos((lo + k + 0.5 - center) / stretch);
      t.weights[static_cast<std::size_t>(i) * t.width + k] = static_cast<float>(sum != 0.0 ? w / sum : 0.0);
    }
    t.first[i] = lo;
    t.count[i] = n;
  }
  return t;
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

std::pair<int, int> target_size(int width, int height, std::optional<float> scale) {
  if (!scale || std::abs(*scale - 1.0f) <= std::numeric_limits<float>::epsilon()) return {width, height};
  const auto side = [&](int n) { return std::max(1, static_cast<int>(std::lround(n * static_cast<double>(*scale)))); };
  return {side(width), side(height)};
}

ui::toolkit::Image resize_lanczos3(const ui::toolkit::Image& image, int width, int height) {
  using ui::toolkit::Image;
  if (image.width == width && image.height == height) return image;
  // Horizontal pass into floats, then vertical.
  const Taps h = taps_for(image.width, width);
  std::vector<float> mid(static_cast<std::size_t>(width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < width; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < h.count[x]; ++k) {
        const float w = h.weights[static_cast<std::size_t>(x) * h.width + k];
        const std::uint8_t* p = image.pixel(h.first[x] + k, y);
        for (int c = 0; c < 4; ++c) acc[c] += w * p[c];
      }
      std::memcpy(&mid[(static_cast<std::size_t>(y) * width + x) * 4], acc, sizeof acc);
    }
  }
  const Taps v = taps_for(image.height, height);
  Image out = Image::blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < v.count[y]; ++k) {
        const float w = v.weights[static_cast<std::size_t>(y) * v.width + k];
        const float* p = &mid[(static_cast<std::size_t>(v.first[y] + k) * width + x) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += w * p[c];
      }
      std::uint8_t* o = out.pixel(x, y);
      for (int c = 0; c < 4; ++c) o[c] = to_byte(acc[c]);
    }
  }
  return out;
}

std::vector<std::uint8_t> encode_png(const ui::toolkit::Image& image) {
  std::vector<std::uint8_t> out;
  if (image.width <= 0 || image.height <= 0) return out;
  int length = 0;
  unsigned char* png =
      stbi_write_png_to_mem(image.rgba.data(), image.width * 4, image.width, image.height, 4, &length);
  if (!png) return out;
  out.assign(png, png + length);
  STBIW_FREE(png);
  return out;
}

}  // namespace quorvexia::app::screenshot
