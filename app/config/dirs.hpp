#pragma once

// The per-user configuration and data directories: QUORVEXIA_CONFIG_DIR and
// QUORVEXIA_DATA_DIR when set, else "quorvexia-2" under the XDG base
// directories (or ~/.config and ~/.local/share). Nothing is created here.

#include <expected>
#include <filesystem>

#include "app/config/config_error.hpp"

namespace quorvexia::app {

std::expected<std::filesystem::path, ConfigError> config_dir();
std::expected<std::filesystem::path, ConfigError> data_dir();

}  // namespace quorvexia::app
