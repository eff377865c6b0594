#pragma once

// The error of clearing a configuration file, with the texts the user sees.

#include <string>

#include "engine/config_file/config_error.hpp"

namespace quorvexia::app {

struct PrefsError {
  enum class Kind { NoConfigDir, Io, Parse };
  Kind kind = Kind::Io;
  std::string detail;  // the system's error text or the reader's message

  // The same kind of failure as a configuration-file error.
  static PrefsError from(const engine::config_file::ConfigError& error);

  // "Could not determine config directory", "IO error: {}" or
  // "Failed to parse app settings: {}".
  std::string to_string() const;
};

}  // namespace quorvexia::app
