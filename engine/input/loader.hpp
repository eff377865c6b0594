// Bitmap image files (PNG, JPEG, GIF, WebP, BMP) decoded into shared 8-bit
// RGBA pixels, the form the vectorizer traces.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvexia::engine::input {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// A decoded picture: rows top to bottom, pixels left to right, four bytes per
// pixel (red, green, blue, alpha); exactly width × height × 4 bytes. The
// buffer never changes once loaded; holders share it.
struct LoadedImage {
  SharedBytes pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Largest side a picture may have: the vectorizer's edge keys hold 14-bit
// cell columns and rows.
inline constexpr std::uint32_t kMaxImageSide = 16384;
// Largest decoded pixel data, checked before any pixel memory is taken.
inline constexpr std::uint64_t kMaxDecodedBytes = 512ull * 1024 * 1024;

enum class ImageFormat : std::uint8_t { Png, Jpeg, Gif, WebP, Bmp };

// The format named by a file name's extension (ASCII case-insensitive), or
// nothing when the extension names no format the loader reads.
std::expected<ImageFormat, std::string> image_format_for(std::string_view path);

// Fails with "image larger than 16384 pixels" or a text naming the memory
// limit when a picture of that size may not be decoded.
std::expected<void, std::string> check_decoded_size(std::uint64_t width, std::uint64_t height);

// Reads and decodes the file; the decoder is chosen by the extension alone.
// Every failure reads "Failed to load image '<path>': <reason>".
std::expected<LoadedImage, std::string> load_image(const std::string& path);

}  // namespace quorvexia::engine::input
