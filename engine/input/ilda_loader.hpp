#pragma once

// Reading ILDA Image Data Transfer Format animations (point sections of
// formats 0, 1, 4 and 5, palette sections of format 2) into authored frames.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/frame/rgb.hpp"

namespace quorvexia::engine::input {

// One frame of an animation in drawing order; never empty when loaded.
using IldaFrame = std::vector<AuthoredPoint>;

// The 64-colour palette indexed sections use until a palette section replaces it.
extern const std::array<Rgb8, 64> kIldaDefaultPalette;

// Frames of the file, in file order. Reading stops at the first damaged or
// unknown section header; a short record ends its section. Errors: "File not
// found: {}", "Failed to open ILDA file '{}': {}", "ILDA data contains no
// valid frames", and the media budget message for a file above 512 MiB.
std::expected<std::vector<IldaFrame>, std::string> load_ilda(const std::string& path);

// The same parsing over bytes in memory; no file checks and no log line.
std::expected<std::vector<IldaFrame>, std::string> load_ilda_from_bytes(std::span<const std::uint8_t> bytes);

}  // namespace quorvexia::engine::input
