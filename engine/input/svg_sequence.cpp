#include "engine/input/svg_sequence.hpp"

#include <fmt/format.h>

#include "engine/input/sequence.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::engine::input {

std::expected<std::vector<SvgContent>, std::string> load_svg_sequence_dir(
    const std::filesystem::path& folder) {
  auto files = sorted_sequence_files(folder, "svg", "SVG");
  if (!files) return std::unexpected(files.error());
  std::vector<SvgContent> frames;
  frames.reserve(files->size());
  for (const std::filesystem::path& file : *files) {
    auto content = load_svg(file.string());
    if (!content)
      return std::unexpected(
          fmt::format("Failed to load {}: {}", to_utf8_lossy(file.string()), content.error()));
    frames.push_back(std::move(*content));
  }
  return frames;
}

}  // namespace quorvexia::engine::input
