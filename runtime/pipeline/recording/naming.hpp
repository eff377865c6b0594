// Names of recorded files: the project name every recorder receives, made
// safe to stand in a file name, and still images, each created exclusively
// inside the recordings folder, a taken name getting " (2)", " (3)", ...
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvexia::runtime::recording {

// Path separators, ".." and control characters become "_"; a name left
// empty means no project name.
std::optional<std::string> sanitize_project_name(const std::optional<std::string>& name);

// "{project} Clip {column + 1} at {time}.{ext}", or "Clip {column + 1} at
// {time}.{ext}" without a project name; `time` as "%Y-%m-%d %H-%M-%S".
std::string generate_still_filename(std::uint64_t column, std::string_view extension,
                                    const std::optional<std::string>& project_name, std::string_view time);

// The local time now as "%Y-%m-%d %H-%M-%S".
std::string local_time_text();

// Creates `dir` (with missing parents) and in it a new empty file named
// `file_name`, or "stem (2).ext", "stem (3).ext", ... when taken; never opens
// an existing file. The created path, or the error text.
std::expected<std::filesystem::path, std::string> create_still_file(const std::filesystem::path& dir,
                                                                    std::string_view file_name);

}  // namespace quorvexia::runtime::recording
