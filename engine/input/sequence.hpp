#pragma once

// Folders played as animations: listing a folder's files by extension and
// ordering file names naturally (frame2 before frame10).

#include <compare>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvexia::engine::input {

// Regular files directly in `folder` (symbolic links followed) whose
// three-byte extension equals `extension`, ASCII case-insensitively, in
// listing order. Error: "Failed to read folder {}: {}".
std::expected<std::vector<std::filesystem::path>, std::string> list_files_with_extension(
    const std::filesystem::path& folder, std::string_view extension);

// Natural order: digit runs compare by value (then the longer run, with more
// leading zeros, after), other runs ASCII case-insensitively and then by byte.
std::strong_ordering natural_cmp(std::string_view a, std::string_view b);

// True when the folder can be read and holds an entry (of any kind) whose
// extension is "obj" in any letter case.
bool dir_contains_obj_files(const std::filesystem::path& folder);

// The files of `folder` with `extension` in natural order of their names.
// Errors: "Not a folder: {}", the listing error, "No {label} files found in
// folder: {}".
std::expected<std::vector<std::filesystem::path>, std::string> sorted_sequence_files(
    const std::filesystem::path& folder, std::string_view extension, std::string_view label);

}  // namespace quorvexia::engine::input
