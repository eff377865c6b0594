// Resolution of the per-user directories.

#include "app/config/dirs.hpp"

#include <cstdlib>

namespace quorvexia::app {

namespace {

constexpr const char* kAppFolder = "quorvexia-2";

const char* non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::expected<std::filesystem::path, ConfigError> resolve(const char* override_var, const char* xdg_var,
                                                          const char* home_relative) {
  if (const char* value = std::getenv(override_var); value != nullptr) {
    return std::filesystem::path(value);
  }
  if (const char* xdg = non_empty_env(xdg_var); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / kAppFolder;
  }
  const char* home = non_empty_env("HOME");
  if (home == nullptr) {
    return std::unexpected(ConfigError{ConfigError::Kind::NoConfigDir, {}});
  }
  return std::filesystem::path(home) / home_relative / kAppFolder;
}

}  // namespace

std::string ConfigError::text() const {
  switch (kind) {
    case Kind::Io:
      return "IO error: " + detail;
    case Kind::NoConfigDir:
      return "Could not determine config directory";
    case Kind::Parse:
      return "Failed to parse config: " + detail;
  }
  return detail;
}

std::expected<std::filesystem::path, ConfigError> config_dir() {
  return resolve("QUORVEXIA_CONFIG_DIR", "XDG_CONFIG_HOME", ".config");
}

std::expected<std::filesystem::path, ConfigError> data_dir() {
  return resolve("QUORVEXIA_DATA_DIR", "XDG_DATA_HOME", ".local/share");
}

}  // namespace quorvexia::app
