// The per-user directories, as the engine resolves them.

#include "app/config/dirs.hpp"

#include "engine/config_file/dirs.hpp"

namespace quorvexia::app {

namespace {

std::expected<std::filesystem::path, ConfigError> from_engine(
    std::expected<std::filesystem::path, engine::config_file::ConfigError> dir) {
  if (dir) return std::move(*dir);
  return std::unexpected(ConfigError{ConfigError::Kind::NoConfigDir, {}});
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
  return from_engine(engine::config_file::config_dir());
}

std::expected<std::filesystem::path, ConfigError> data_dir() {
  return from_engine(engine::config_file::data_dir());
}

}  // namespace quorvexia::app
