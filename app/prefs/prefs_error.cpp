// Display texts of preference errors.

#include "app/prefs/prefs_error.hpp"

#include <variant>

namespace quorvexia::app {

PrefsError PrefsError::from(const engine::config_file::ConfigError& error) {
  using engine::config_file::ConfigError;
  if (const auto* io = std::get_if<ConfigError::Io>(&error.value)) return PrefsError{Kind::Io, io->text};
  if (const auto* parse = std::get_if<ConfigError::Parse>(&error.value))
    return PrefsError{Kind::Parse, parse->text};
  return PrefsError{Kind::NoConfigDir, {}};
}

std::string PrefsError::to_string() const {
  switch (kind) {
    case Kind::NoConfigDir:
      return "Could not determine config directory";
    case Kind::Io:
      return "IO error: " + detail;
    case Kind::Parse:
      return "Failed to parse app settings: " + detail;
  }
  return detail;
}

}  // namespace quorvexia::app
