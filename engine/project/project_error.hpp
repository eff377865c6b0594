// The one error of loading, saving and migrating projects, with its display
// texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace quorvexia::engine::project {

inline constexpr std::uint32_t kCurrentProjectVersion = 34;

struct ProjectError {
  struct Io {
    std::string text;  // the system's error text
  };
  struct Parse {
    std::string text;  // the reader's or writer's message
  };
  struct EmptyFile {
    std::optional<std::string> path;
  };
  struct TooNew {
    std::uint64_t version = 0;
    std::uint32_t supported = kCurrentProjectVersion;
  };
  struct NoMigration {
    std::uint32_t from = 0;
  };
  std::variant<Io, Parse, EmptyFile, TooNew, NoMigration> value;

  // "IO error: {}", "Failed to parse project: {}", "The project file \"{}\"
  // is empty. ...", "This project file requires a newer version ..." or
  // "No migration available from project version {} to 34.".
  std::string to_string() const;
};

}  // namespace quorvexia::engine::project
