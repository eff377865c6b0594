#pragma once

// Folders of numbered SVG files played as animations.

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/svg.hpp"

namespace quorvexia::engine::input {

// Every SVG file of the folder, in natural order. Errors: "Not a folder: {}",
// "Failed to read folder {}: {}", "No SVG files found in folder: {}", "Failed
// to load {}: {}".
std::expected<std::vector<SvgContent>, std::string> load_svg_sequence_dir(
    const std::filesystem::path& folder);

}  // namespace quorvexia::engine::input
