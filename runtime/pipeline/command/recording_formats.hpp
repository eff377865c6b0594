// The recording choices a recording command carries: what is captured, the
// ILDA point format, the still or sequence image format and the video codec.
// Each value is the byte the recorders read from the command.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/json/fwd.hpp"

namespace quorvexia::runtime {

enum class CaptureMode : std::uint8_t { Video = 0, Ilda = 1, Aiff = 2, Svg = 3 };
enum class IldaFormat : std::uint8_t { Format1 = 0, Format5 = 1 };
enum class ImageFormat : std::uint8_t { Svg = 0, Png = 1 };
enum class VideoCodec : std::uint8_t { H264 = 0, Av1 = 1 };

inline constexpr std::array<std::string_view, 4> kCaptureModeNames = {"Video", "Ilda", "Aiff", "Svg"};
inline constexpr std::array<std::string_view, 2> kIldaFormatNames = {"Format1", "Format5"};
inline constexpr std::array<std::string_view, 2> kImageFormatNames = {"Svg", "Png"};
inline constexpr std::array<std::string_view, 2> kVideoCodecNames = {"H264", "Av1"};

constexpr std::string_view name(CaptureMode m) { return kCaptureModeNames[static_cast<std::size_t>(m) & 3u]; }
constexpr std::uint8_t byte(CaptureMode m) { return static_cast<std::uint8_t>(m); }
constexpr std::uint8_t byte(IldaFormat f) { return static_cast<std::uint8_t>(f); }
constexpr std::uint8_t byte(ImageFormat f) { return static_cast<std::uint8_t>(f); }
constexpr std::uint8_t byte(VideoCodec c) { return static_cast<std::uint8_t>(c); }

// JSON: the names above.
QV_JSON_DECLARE(CaptureMode);
QV_JSON_DECLARE(IldaFormat);
QV_JSON_DECLARE(ImageFormat);
QV_JSON_DECLARE(VideoCodec);

}  // namespace quorvexia::runtime
