// Display texts of configuration errors.
#include "engine/config_file/config_error.hpp"

namespace quorvexia::engine::config_file {

std::string ConfigError::to_string() const {
  if (std::holds_alternative<NoConfigDir>(value)) return "Could not determine config directory";
  if (const auto* io = std::get_if<Io>(&value)) return "IO error: " + io->text;
  return "Failed to parse config: " + std::get<Parse>(value).text;
}

std::string ConfigError::debug() const {
  if (std::holds_alternative<NoConfigDir>(value)) return "NoConfigDir";
  if (const auto* io = std::get_if<Io>(&value)) return "Io(" + io->text + ")";
  return "Parse(" + std::get<Parse>(value).text + ")";
}

std::string ConfigLoadError::to_string() const {
  return "Failed to load " + file_name + ": " + error.to_string();
}

}  // namespace quorvexia::engine::config_file
