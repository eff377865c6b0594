#pragma once

// Failures of configuration-file operations, with the texts the user sees.

#include <string>

namespace quorvexia::app {

struct ConfigError {
  enum class Kind { Io, NoConfigDir, Parse };
  Kind kind = Kind::Io;
  std::string detail;  // the I/O error or the parser's message

  // "IO error: {}", "Could not determine config directory" or
  // "Failed to parse config: {}".
  std::string text() const;
};

}  // namespace quorvexia::app
