#pragma once

// Finding the font file that a text setting names: the name itself when it
// exists, else a file of that name under the program's "assets/fonts" folders.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvexia::engine::assets {

// The path of an existing entry for `name`: `name` itself (absolute, or
// relative to the working directory), else the first "assets/fonts/<name>"
// that exists in the engine's source folder or a folder above it, else in
// the installed data folder beside the executable. Nothing for an absolute
// name that does not exist, or when nothing is found.
std::optional<std::string> resolve_font_path(const std::string& name);

// The same search over explicit base folders: for each base, `base` and then
// every folder above it up to the root, in this order of bases.
std::optional<std::string> resolve_font_path_under(const std::string& name,
                                                   std::span<const std::filesystem::path> bases);

// Data folders of an installed program: "<exe dir>" and "<exe dir>/../share/quorvexia".
std::vector<std::filesystem::path> installed_data_folders();

}  // namespace quorvexia::engine::assets
