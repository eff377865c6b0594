// The decoders behind load_image: each takes a whole file's bytes and gives
// 8-bit RGBA pixels, or its own description of what went wrong.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "engine/input/loader.hpp"

namespace quorvexia::engine::input::image_decoders {

using Decoded = std::expected<LoadedImage, std::string>;

Decoded decode_png(std::span<const std::uint8_t> data);
Decoded decode_jpeg(std::span<const std::uint8_t> data);
Decoded decode_gif(std::span<const std::uint8_t> data);
Decoded decode_webp(std::span<const std::uint8_t> data);
Decoded decode_bmp(std::span<const std::uint8_t> data);

// A zeroed RGBA buffer for a picture of this size, after the size checks.
std::expected<std::vector<std::uint8_t>, std::string> allocate_rgba(std::uint64_t width,
                                                                    std::uint64_t height);

}  // namespace quorvexia::engine::input::image_decoders
