// Our own reader of Windows bitmap files: uncompressed 1, 4, 8, 16, 24 and
// 32 bits per pixel, with palettes and bit-field masks, bottom-up or top-down.
#include <bit>
#include <cstring>

#include "engine/input/image_decoders.hpp"

namespace quorvexia::engine::input::image_decoders {

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

std::uint32_t bmp_u32(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
         static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}
std::uint16_t bmp_u16(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
}

// One channel through its mask, scaled to 8 bits; an empty mask gives `none`.
std::uint8_t bmp_channel(std::uint32_t value, std::uint32_t mask, std::uint8_t none) {
  if (mask == 0) {
    return none;
  }
  const int shift = std::countr_zero(mask);
  const std::uint32_t max = mask >> shift;
  return static_cast<std::uint8_t>(((value & mask) >> shift) * 255u / max);
}

}  // namespace

Decoded decode_bmp(std::span<const std::uint8_t> d) {
  if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') {
    return std::unexpected(std::string("not a BMP file"));
  }
  const std::uint32_t pixel_offset = bmp_u32(d, 10);
  const std::uint32_t header_size = bmp_u32(d, 14);
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint16_t bits = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t palette_count = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  std::size_t palette_at = 14 + static_cast<std::size_t>(header_size);
  if (header_size == 12) {
    width = bmp_u16(d, 18);
    height = static_cast<std::int16_t>(bmp_u16(d, 20));
    bits = bmp_u16(d, 24);
  } else if (header_size >= 40 && d.size() >= 14 + 40) {
    width = static_cast<std::int32_t>(bmp_u32(d, 18));
    height = static_cast<std::int32_t>(bmp_u32(d, 22));
    bits = bmp_u16(d, 28);
    compression = bmp_u32(d, 30);
    palette_count = bmp_u32(d, 46);
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
      const std::size_t at = 14 + 40;
      const int count = (compression == kBiAlphaBitfields || header_size >= 56) ? 4 : 3;
      if (d.size() < at + 4 * count) {
        return std::unexpected(std::string("truncated BMP header"));
      }
      for (int i = 0; i < count; ++i) {
        masks[i] = bmp_u32(d, at + 4 * i);
      }
      if (header_size == 40) {
        palette_at += 4 * static_cast<std::size_t>(count);
      }
    }
  } else {
    return std::unexpected(std::string("unsupported BMP header"));
  }
  if (compression != kBiRgb && compression != kBiBitfields && compression != kBiAlphaBitfields) {
    return std::unexpected(std::string("unsupported BMP compression"));
  }
  if (width <= 0 || height == 0) {
    return std::unexpected(std::string("invalid BMP size"));
  }
  const bool top_down = height < 0;
  const std::uint64_t w = static_cast<std::uint64_t>(width);
  const std::uint64_t h = static_cast<std::uint64_t>(top_down ? -height : height);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return std::unexpected(std::string("unsupported BMP bit depth"));
  }
  if (compression == kBiRgb) {
    if (bits == 16) {
      masks[0] = 0x7c00;
      masks[1] = 0x03e0;
      masks[2] = 0x001f;
    } else if (bits == 32) {
      masks[0] = 0x00ff0000;
      masks[1] = 0x0000ff00;
      masks[2] = 0x000000ff;
    }
  }
  auto buffer = allocate_rgba(w, h);
  if (!buffer) {
    return std::unexpected(buffer.error());
  }
  const std::uint64_t stride = (w * bits + 31) / 32 * 4;
  if (pixel_offset > d.size() || stride * h > d.size() - pixel_offset) {
    return std::unexpected(std::string("truncated BMP pixel data"));
  }
  const std::size_t entry = header_size == 12 ? 3 : 4;
  if (bits <= 8) {
    const std::uint32_t max_entries = 1u << bits;
    if (palette_count == 0 || palette_count > max_entries) {
      palette_count = max_entries;
    }
    if (palette_at > d.size() || (d.size() - palette_at) / entry < palette_count) {
      palette_count = static_cast<std::uint32_t>(palette_at > d.size() ? 0 : (d.size() - palette_at) / entry);
    }
  }
  std::vector<std::uint8_t> pixels = std::move(*buffer);
  for (std::uint64_t row = 0; row < h; ++row) {
    const std::uint8_t* src = d.data() + pixel_offset + stride * row;
    const std::uint64_t out_row = top_down ? row : h - 1 - row;
    std::uint8_t* dst = pixels.data() + out_row * w * 4;
    for (std::uint64_t x = 0; x < w; ++x, dst += 4) {
      if (bits <= 8) {
        const std::uint64_t bit = x * bits;
        const std::uint32_t index = (src[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index < palette_count) {
          const std::uint8_t* p = d.data() + palette_at + index * entry;
          dst[0] = p[2];
          dst[1] = p[1];
          dst[2] = p[0];
        }
        dst[3] = 255;
      } else if (bits == 24) {
        dst[0] = src[x * 3 + 2];
        dst[1] = src[x * 3 + 1];
        dst[2] = src[x * 3];
        dst[3] = 255;
      } else {
        const std::uint32_t v = bits == 16 ? bmp_u16({src, static_cast<std::size_t>(stride)}, x * 2)
                                           : bmp_u32({src, static_cast<std::size_t>(stride)}, x * 4);
        dst[0] = bmp_channel(v, masks[0], 0);
        dst[1] = bmp_channel(v, masks[1], 0);
        dst[2] = bmp_channel(v, masks[2], 0);
        dst[3] = bmp_channel(v, masks[3], 255);
      }
    }
  }
  return LoadedImage{std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels)),
                     static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

}  // namespace quorvexia::engine::input::image_decoders
