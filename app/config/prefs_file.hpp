#pragma once

// prefs.json as a configuration file: its path, its record and a changed
// flag. Keys this build does not know are kept and written back, so a save
// never loses settings that a newer build stored.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "app/config/app_prefs.hpp"
#include "app/config/config_error.hpp"

namespace quorvexia::engine::json {
struct Value;
}

namespace quorvexia::app {

struct PrefsFile {
  std::filesystem::path path;
  AppPrefs prefs;
  bool dirty = false;
  // The object read from the file, for the keys this build does not know.
  std::shared_ptr<const engine::json::Value> stored;

  // A missing file gives the defaults; an unreadable or unparsable one an
  // error.
  static std::expected<PrefsFile, ConfigError> load(const std::filesystem::path& path);

  // Writes the record now as pretty-printed JSON (through a temporary file
  // beside it, so a failed write leaves the old file whole).
  std::expected<void, ConfigError> save();
};

}  // namespace quorvexia::app
