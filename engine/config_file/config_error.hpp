// Errors of configuration files and the per-user directories, with the texts
// the user sees.
#pragma once

#include <string>
#include <variant>

namespace quorvexia::engine::config_file {

struct ConfigError {
  struct NoConfigDir {};
  struct Io {
    std::string text;  // the system's error text
  };
  struct Parse {
    std::string text;  // the reader's message, with line and column where known
  };
  std::variant<NoConfigDir, Io, Parse> value;

  // "Could not determine config directory", "IO error: {}" or
  // "Failed to parse config: {}".
  std::string to_string() const;
  // "NoConfigDir", "Io(...)" or "Parse(...)".
  std::string debug() const;
};

// The error of loading one file: "Failed to load {file name}: {error}".
struct ConfigLoadError {
  ConfigError error;
  std::string file_name;

  std::string to_string() const;
};

}  // namespace quorvexia::engine::config_file
