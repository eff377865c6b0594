// Where the per-user configuration, data and cache directories are:
// QUORVEXIA_CONFIG_DIR, QUORVEXIA_DATA_DIR and QUORVEXIA_CACHE_DIR when set
// and not empty, else "quorvexia-2" under the XDG base directories (an
// XDG variable only when it holds an absolute path) or under ~/.config,
// ~/.local/share and ~/.cache. Nothing is created or cached: each call reads
// the environment afresh.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "engine/config_file/config_error.hpp"

namespace quorvexia::engine::config_file {

// The folder of the GUI toolkit's own window and widget memory, under the
// data directory.
inline constexpr std::string_view kUiStorageFolder = "imgui";

std::expected<std::filesystem::path, ConfigError> config_dir();
std::expected<std::filesystem::path, ConfigError> data_dir();
std::expected<std::filesystem::path, ConfigError> cache_dir();
// The configuration directory joined with `name` ("prefs.json").
std::expected<std::filesystem::path, ConfigError> config_path(std::string_view name);
std::expected<std::filesystem::path, ConfigError> ui_storage_dir();

}  // namespace quorvexia::engine::config_file
