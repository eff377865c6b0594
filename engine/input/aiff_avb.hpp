#pragma once

// Laser AIFF files: 16-bit multichannel AIFF in which each channel carries one
// laser signal (X, Y, R, G, B, optionally Z), an application chunk "LASF"
// naming the channel assignment, and frames separated by marker samples.
// Written by the recorder, read as media.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::input {

using LaserAiffPoint = AuthoredPoint;
using AvbAiffFrame = std::vector<LaserAiffPoint>;
using AvbAiffAnimation = std::vector<AvbAiffFrame>;

// Channel layout the writer produces.
enum class LaserAiffChannels : std::uint8_t { Xyrgb = 0, Xyrgbz = 1 };

// JSON: "Xyrgb" or "Xyrgbz"; "Xyrgbi" is read as Xyrgbz.
json::Status read_json(json::Reader& r, json::Node v, LaserAiffChannels& out);
void write_json(json::Writer& w, LaserAiffChannels v);

struct AiffWriteError {
  std::error_code code;  // std::errc::invalid_argument for refused requests
  std::string message;
};

// Writes the frames as a laser AIFF file at `path`. The request is checked
// before anything is written, and the file is written beside the target and
// renamed over it only when complete: a refused or failed write leaves an
// existing file as it was. Refusals: "AIFF laser data sample rate must be
// 48000, 96000, or 192000 Hz", "Recording too large for AIFF format (exceeds 4 GB)".
std::expected<void, AiffWriteError> write_laser_aiff_file(const std::string& path,
                                                          std::span<const AvbAiffFrame> frames,
                                                          LaserAiffChannels channels,
                                                          std::uint32_t sample_rate, bool markers);

std::expected<AvbAiffAnimation, std::string> load_avb_aiff(const std::string& path);
std::expected<AvbAiffAnimation, std::string> load_avb_aiff_from_bytes(std::span<const std::uint8_t> bytes);

// One sample of one channel of a sample frame, as -1..1.
std::expected<float, std::string> read_pcm_channel(std::span<const std::uint8_t> frame, std::uint16_t bits,
                                                   std::size_t channel);

// The 80-bit extended form of `v` (AIFF sample rates).
std::array<std::uint8_t, 10> f64_to_ieee_extended(double v);

}  // namespace quorvexia::engine::input
