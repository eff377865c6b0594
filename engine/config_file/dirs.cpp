// Resolution of the per-user directories from the environment.
#include "engine/config_file/dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quorvexia::engine::config_file {
namespace {

constexpr const char* kAppFolder = "quorvexia-2";

// An empty variable counts as unset: it must never turn into the current
// folder.
const char* env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::optional<std::filesystem::path> home_dir() {
  if (const char* home = env("HOME")) return std::filesystem::path(home);
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::string buffer(16384, '\0');
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0')
    return std::filesystem::path(found->pw_dir);
  return std::nullopt;
}

std::expected<std::filesystem::path, ConfigError> resolve(const char* override_var, const char* xdg_var,
                                                          const char* home_relative) {
  if (const char* value = env(override_var)) return std::filesystem::path(value);
  if (const char* xdg = env(xdg_var); xdg != nullptr && xdg[0] == '/')
    return std::filesystem::path(xdg) / kAppFolder;
  const auto home = home_dir();
  if (!home) return std::unexpected(ConfigError{ConfigError::NoConfigDir{}});
  return *home / home_relative / kAppFolder;
}

}  // namespace

std::expected<std::filesystem::path, ConfigError> config_dir() {
  return resolve("QUORVEXIA_CONFIG_DIR", "XDG_CONFIG_HOME", ".config");
}

std::expected<std::filesystem::path, ConfigError> data_dir() {
  return resolve("QUORVEXIA_DATA_DIR", "XDG_DATA_HOME", ".local/share");
}

std::expected<std::filesystem::path, ConfigError> cache_dir() {
  return resolve("QUORVEXIA_CACHE_DIR", "XDG_CACHE_HOME", ".cache");
}

std::expected<std::filesystem::path, ConfigError> config_path(std::string_view name) {
  auto dir = config_dir();
  if (!dir) return dir;
  return *dir / std::filesystem::path(std::string(name));
}

std::expected<std::filesystem::path, ConfigError> ui_storage_dir() {
  auto dir = data_dir();
  if (!dir) return dir;
  return *dir / std::string(kUiStorageFolder);
}

}  // namespace quorvexia::engine::config_file
