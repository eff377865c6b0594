// A clip's name as the GUI and the web API show it: its place in the clip
// grid, then the name of the file it plays when there is one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvexia::app::ui::format {

// "Clip C{column + 1} R{row + 1}", followed by " · " and the last component
// of `source_path` when the path has one (not a root, not ending in "..";
// a trailing separator is ignored) and it is valid UTF-8.
std::string format_clip_label(std::uint64_t column, std::uint64_t row,
                              std::optional<std::string_view> source_path = std::nullopt);

}  // namespace quorvexia::app::ui::format
