#pragma once

// The four per-user configuration files as one set: prefs.json,
// midi-mappings.json, osc-mappings.json and lasers.json. Loading never fails
// as a whole: a missing file takes its defaults, an unreadable one its
// defaults and an entry in the load errors (and is kept aside by its first
// save instead of being overwritten). A record's owner changes it in place
// and marks the file dirty; `save_all_dirty` (every frame or headless pass)
// writes a file once it has stayed dirty for half a second, and
// `force_save_all` (shut-down) writes every dirty file at once.
//
// Thread ownership: the thread that runs the window or the headless loop.

#include <expected>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/prefs/prefs_error.hpp"
#include "engine/config_file/app_prefs.hpp"
#include "engine/config_file/config_file.hpp"
#include "engine/config_file/lasers_config.hpp"
#include "runtime/prefs/midi_config.hpp"
#include "runtime/prefs/osc_config.hpp"

namespace quorvexia::app {

using ConfigClock = engine::config_file::Clock;
using engine::config_file::ConfigLoadError;

struct AllConfigsLoadResult;

struct AllConfigs {
  engine::config_file::ConfigFile<engine::config_file::AppPrefs> prefs;
  engine::config_file::ConfigFile<runtime::MidiConfig> midi;
  engine::config_file::ConfigFile<runtime::OscConfig> osc;
  engine::config_file::ConfigFile<engine::config_file::LasersConfig> lasers;

  // Loads from the configuration directory; stops the program ("config dir
  // exists: ...") when it cannot be determined, which start-up has already
  // ruled out by taking the instance lock there.
  static AllConfigsLoadResult load();
  // Loads the four files from `dir`, in the order above. The MIDI record is
  // always merged with the built-in controller ports; nothing is marked
  // dirty.
  static AllConfigsLoadResult load_from(const std::filesystem::path& dir);

  // The periodic save, files visited in the order above: a dirty file is
  // written by the first call at least 500 ms after the call that first saw
  // it dirty; a failure is logged ("Failed to save {}: {}") and retried by
  // every later call.
  void save_all_dirty(ConfigClock::time_point now);
  // As above at the clock's current time, which is read only when a file is
  // dirty (the headless loop calls this every pass).
  void save_all_dirty();
  // The shut-down save: every dirty file now; clean files are not written.
  void force_save_all();
};

struct AllConfigsLoadResult {
  AllConfigs configs;
  // One per file that exists but could not be read or parsed, in load order.
  std::vector<ConfigLoadError> errors;
};

// Deletes the file `name` ("midi-mappings.json") of the configuration
// directory; a file that is not there is success.
std::expected<void, PrefsError> clear_config_file(std::string_view name);

}  // namespace quorvexia::app
