// ConfigFile: one typed per-user settings file held in memory, the path it
// was read from and is written to, and a dirty flag with a debounce for the
// periodic save. Files are replaced in one piece (temporary file, flush,
// rename, folder flush), created 0600 in folders created 0700; a file the
// user made read-only is never replaced (the save fails); a file that
// failed to load is kept beside the new one as "{name}.corrupt-{UTC time}"
// before the first save replaces it.
//
// T brings `static constexpr std::string_view kFileName`, a default value and
// its read_json / write_json (QV_JSON_DECLARE).
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/config_file/config_error.hpp"
#include "engine/json/fwd.hpp"
#include "engine/json/node.hpp"  // the codec passes a tree to read_json

namespace quorvexia::engine::config_file {

using Clock = std::chrono::steady_clock;

// A dirty file is written once it has been dirty this long.
inline constexpr std::chrono::milliseconds kSaveDebounce{500};

namespace detail {
// How the untyped core reads and writes one configuration type.
struct Codec {
  json::Status (*read)(json::Reader& r, const json::Value& doc, void* out);
  void (*write)(json::Writer& w, const void* in);
};
// Reads the file into `out`; false when it does not exist (out untouched).
std::expected<bool, ConfigLoadError> load(const std::filesystem::path& path, std::string_view file_name,
                                          const Codec& codec, void* out);
// Writes `in`, first setting a damaged file aside when `keep_damaged` is set
// (cleared once done).
std::expected<void, ConfigError> save(const std::filesystem::path& path, std::string_view file_name,
                                      const Codec& codec, const void* in, bool& keep_damaged);
void log_save_failure(std::string_view file_name, const ConfigError& error);
}  // namespace detail

template <class T>
struct ConfigFile {
  T value{};
  std::string file_name{T::kFileName};
  std::filesystem::path path;
  bool dirty = false;
  std::optional<Clock::time_point> dirty_since;
  // The file on disk failed to load: the first save keeps it aside.
  bool keep_damaged = false;
  // A failing periodic save is logged once until a save succeeds again.
  bool failure_logged = false;

  // T's defaults when the file does not exist (nothing is written); an
  // unreadable or damaged file is an error and stays untouched.
  static std::expected<ConfigFile, ConfigLoadError> load(const std::filesystem::path& path) {
    ConfigFile file;
    file.path = path;
    auto read = detail::load(path, file.file_name, codec(), &file.value);
    if (!read) return std::unexpected(std::move(read.error()));
    return file;
  }

  // The defaults for the rest of the run after `load` failed; the damaged
  // file is set aside by the first save instead of being overwritten.
  static ConfigFile after_failed_load(const std::filesystem::path& path) {
    ConfigFile file;
    file.path = path;
    file.keep_damaged = true;
    return file;
  }

  // Writes the value now, whatever the dirty flag says. A failure leaves the
  // flags as they were, so a later save tries again.
  std::expected<void, ConfigError> save() {
    auto saved = detail::save(path, file_name, codec(), &value, keep_damaged);
    if (!saved) return saved;
    dirty = false;
    dirty_since.reset();
    failure_logged = false;
    return {};
  }

  // Writes now if dirty; a failure is logged.
  void force_save_if_dirty() {
    if (!dirty) return;
    if (auto saved = save(); !saved) detail::log_save_failure(file_name, saved.error());
  }

  // The debounced save: writes once the file has been dirty for
  // kSaveDebounce (not moved by further changes). A failed write is tried
  // again a debounce later, not on every call of a loop that runs a hundred
  // times a second, and logged only the first time until a save succeeds.
  void save_if_dirty(Clock::time_point now = Clock::now()) {
    if (!dirty) {
      dirty_since.reset();
      return;
    }
    if (!dirty_since) dirty_since = now;
    if (now - *dirty_since < kSaveDebounce) return;
    if (auto saved = save(); !saved) {
      if (!failure_logged) detail::log_save_failure(file_name, saved.error());
      failure_logged = true;
      dirty_since = now;
    }
  }

 private:
  static const detail::Codec& codec() {
    static const detail::Codec c{
        [](json::Reader& r, const json::Value& doc, void* out) {
          return read_json(r, doc, *static_cast<T*>(out));
        },
        [](json::Writer& w, const void* in) { write_json(w, *static_cast<const T*>(in)); }};
    return c;
  }
};

}  // namespace quorvexia::engine::config_file
