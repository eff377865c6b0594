// A video frame shared between the video inputs, the vectorizer and the file
// source: the pixels travel by reference, never copied.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/vectorizer/types.hpp"

namespace quorvexia::engine {

using SharedPixels = std::shared_ptr<const std::vector<std::uint8_t>>;

struct NdiFrame {
  SharedPixels pixels;
  std::optional<SharedPixels> second;  // a second plane, when the source has one
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  vectorizer::PixelFormat format = vectorizer::PixelFormat::Rgba;
};

}  // namespace quorvexia::engine
