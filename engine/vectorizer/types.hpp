// The vectorizer's settings and the picture layouts it reads: how a bitmap
// image or a video frame is traced into laser paths.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/json/fwd.hpp"

namespace quorvexia::engine::vectorizer {

// How a picture's width and height map onto the square laser frame.
enum class AspectRatio : std::uint8_t {
  Stretch = 0,  // fills the square; both sides scaled independently
  Contain = 1,  // keeps its proportions; the longer side spans the square
};
inline constexpr std::array<std::string_view, 2> kAspectRatioNames = {"Stretch", "Contain"};

// The pixel layouts in which frames reach the vectorizer. Alpha is never read.
enum class PixelFormat : std::uint8_t {
  Rgba = 0,  // 4 bytes per pixel, rows top to bottom without padding
  Bgra = 1,  // 4 bytes per pixel
  Uyvy = 2,  // packed 4:2:2, U Y V Y per pair of pixels
  Uyva = 3,  // the Uyvy picture followed by one alpha byte per pixel
};
inline constexpr std::array<std::string_view, 4> kPixelFormatNames = {"Rgba", "Bgra", "Uyvy", "Uyva"};

constexpr std::string_view name(PixelFormat f) {
  return kPixelFormatNames[static_cast<std::uint8_t>(f) & 3u];
}
// Bytes per pixel the buffer must hold for colour sampling: 4, 4, 2, 3.
constexpr std::uint32_t bytes_per_pixel(PixelFormat f) {
  constexpr std::array<std::uint32_t, 4> kBytes = {4, 4, 2, 3};
  return kBytes[static_cast<std::uint8_t>(f) & 3u];
}

struct VectorizationParams {
  AspectRatio aspect_ratio = AspectRatio::Contain;
  // Grey level 0..255 at which outlines are traced (clamped and truncated
  // when processing).
  float threshold = 50.0f;
  // Absent: the plain grey picture is traced. Present: the picture is first
  // stretched to 0..255 and bent by the exponent 1 / gamma.
  std::optional<float> gamma;
  std::uint8_t denoise = 1;            // blur passes: 0, 1, 2 (larger acts as 2)
  std::uint8_t smooth_iterations = 1;  // smoothing passes over each outline
  std::uint8_t color_smoothing = 1;    // colour blending passes along each outline
  std::uint64_t min_path_points = 3;   // shorter outlines are dropped

  // Every field equal; a NaN threshold or gamma never equals anything.
  friend bool operator==(const VectorizationParams&, const VectorizationParams&) = default;
};

// JSON: all seven keys always written ("gamma" null when absent); every key
// optional when reading, or the array form in declaration order. The aspect
// ratio is "Stretch" or "Contain" (buffered content also takes 0 or 1).
json::Status read_json(json::Reader& r, json::Node v, AspectRatio& out);
json::Status read_json(json::Reader& r, json::Node v, VectorizationParams& out);
void write_json(json::Writer& w, AspectRatio v);
void write_json(json::Writer& w, const VectorizationParams& v);

}  // namespace quorvexia::engine::vectorizer
