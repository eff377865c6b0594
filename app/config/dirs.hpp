#pragma once

// The per-user configuration and data directories, resolved by the engine
// (engine/config_file/dirs.hpp): QUORVEXIA_CONFIG_DIR and QUORVEXIA_DATA_DIR
// when set and not empty, else "quorvexia-2" under the XDG base directories.
// Nothing is created here.

#include <expected>
#include <filesystem>

#include "app/config/config_error.hpp"

namespace quorvexia::app {

std::expected<std::filesystem::path, ConfigError> config_dir();
std::expected<std::filesystem::path, ConfigError> data_dir();

}  // namespace quorvexia::app
