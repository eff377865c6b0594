// The untyped core of configuration files: reading, writing through a
// flushed temporary file, keeping a damaged file aside.
#include "engine/config_file/config_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "engine/json/reader.hpp"
#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"
#include "engine/util/atomic_file.hpp"
#include "engine/util/log.hpp"
#include "engine/util/whole_file.hpp"

namespace quorvexia::engine::config_file::detail {
namespace {

const log::Logger& config_log() {
  static const auto& logger = log::get("quorvexia_engine::config_file");
  return logger;
}

ConfigError io_error(int err) {
  return ConfigError{ConfigError::Io{std::error_code(err, std::generic_category()).message()}};
}

// Creates the missing folders of `folder`, each 0700 (before the process's
// file-creation mask): the configuration folder holds token hashes.
std::expected<void, ConfigError> create_folders(const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  std::filesystem::path at;
  for (const auto& part : folder) {
    at /= part;
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(io_error(errno));
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return std::unexpected(io_error(ENOTDIR));
  return {};
}

std::string utc_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Renames the damaged file to "{name}.corrupt-{UTC time}" (a number added
// when that name is taken). Nothing to do when it is gone.
std::expected<void, ConfigError> keep_aside(const std::filesystem::path& path, std::string_view file_name) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return {};
  const std::string base = path.filename().string() + ".corrupt-" + utc_stamp();
  std::filesystem::path copy = path.parent_path() / base;
  for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(copy, ec)); ++n)
    copy = path.parent_path() / (base + "-" + std::to_string(n));
  if (::rename(path.c_str(), copy.c_str()) != 0) return std::unexpected(io_error(errno));
  config_log().warn("Kept the damaged {} as {} before saving new settings", file_name, copy.string());
  return {};
}

}  // namespace

std::expected<bool, ConfigLoadError> load(const std::filesystem::path& path, std::string_view file_name,
                                          const Codec& codec, void* out) {
  const auto fail = [&](ConfigError e) {
    return std::unexpected(ConfigLoadError{std::move(e), std::string(file_name)});
  };
  struct stat meta {};
  if (::stat(path.c_str(), &meta) != 0) {
    config_log().info("Config file {} does not exist, using defaults", json::quote_debug(path.string()));
    return false;
  }
  // A FIFO or a device in place of the file must not hang or exhaust the start.
  auto read = read_whole_file(path, kSettingsFileLimit);
  if (!read) return fail(ConfigError{ConfigError::Io{read.error().message(path)}});
  const std::string text = std::move(*read);
  if (!json::is_valid_utf8(text))
    return fail(ConfigError{ConfigError::Io{"stream did not contain valid UTF-8"}});
  config_log().info("Loading config from {}", json::quote_debug(path.string()));

  auto doc = json::parse(text);
  if (!doc) return fail(ConfigError{ConfigError::Parse{doc.error().message}});
  // Document order: a key given twice is refused, and a surplus array
  // element is reported as such.
  json::Reader reader(json::Source::Text);
  reader.set_fewer_elements_message(true);
  if (auto read = codec.read(reader, *doc, out); !read) {
    const json::Error& e = read.error();
    std::string message = e.with_position(text);
    if (e.path != ".") message = e.path + ": " + message;
    return fail(ConfigError{ConfigError::Parse{std::move(message)}});
  }
  return true;
}

std::expected<void, ConfigError> save(const std::filesystem::path& path, std::string_view file_name,
                                      const Codec& codec, const void* in, bool& keep_damaged) {
  if (path.has_parent_path()) {
    if (auto made = create_folders(path.parent_path()); !made) return made;
  }
  json::TextWriter writer(json::Style::Pretty);
  writer.set_persistent(true);
  codec.write(writer, in);
  const std::string text = writer.take();
  // The rename would replace a file the user made read-only (and root may
  // write anything): such a file stays as it is and the save fails.
  struct stat meta {};
  if (::lstat(path.c_str(), &meta) == 0 && S_ISREG(meta.st_mode) && (meta.st_mode & S_IWUSR) == 0)
    return std::unexpected(io_error(EACCES));
  if (keep_damaged) {
    if (auto kept = keep_aside(path, file_name); !kept) return kept;
    keep_damaged = false;
  }
  AtomicWriteOptions options;
  options.mode = 0600;
  options.flush_folder = true;
  auto written = write_file_atomically(path, text, options);
  if (!written) return std::unexpected(ConfigError{ConfigError::Io{written.error().text}});
  return {};
}

void log_save_failure(std::string_view file_name, const ConfigError& error) {
  config_log().error("Failed to save {}: {}", file_name, error.to_string());
}

}  // namespace quorvexia::engine::config_file::detail
