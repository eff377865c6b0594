// Loading and saving prefs.json.

#include "app/config/prefs_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/json/record.hpp"
#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"
#include "engine/util/atomic_file.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::app {

namespace json = engine::json;

namespace {

const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia::config");
  return l;
}

ConfigError io_error(int err) { return ConfigError{ConfigError::Kind::Io, std::strerror(err)}; }

}  // namespace

std::expected<PrefsFile, ConfigError> PrefsFile::load(const std::filesystem::path& path) {
  PrefsFile file;
  file.path = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) {
      logger().info("Config file {} does not exist, using defaults", path.string());
      return file;
    }
    return std::unexpected(io_error(errno));
  }
  logger().info("Loading config from {}", path.string());
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    return std::unexpected(io_error(EIO));
  }
  const std::string content = text.str();
  auto parsed = json::parse(content);
  if (!parsed) {
    return std::unexpected(ConfigError{ConfigError::Kind::Parse, parsed.error().message});
  }
  auto tree = json::to_tree(std::move(*parsed));
  auto prefs = json::from_tree<AppPrefs>(tree);
  if (!prefs) {
    return std::unexpected(ConfigError{ConfigError::Kind::Parse, prefs.error().message});
  }
  file.prefs = std::move(*prefs);
  file.stored = std::make_shared<const json::Value>(std::move(tree));
  return file;
}

std::expected<void, ConfigError> PrefsFile::save() {
  json::Value tree = json::to_json_tree(prefs);
  if (stored && stored->object() && tree.object()) {
    auto& members = std::get<json::Object>(tree.data);
    for (const auto& member : *stored->object()) {
      bool known = false;
      for (const auto& m : members) {
        known = known || m.key == member.key;
      }
      if (!known) {
        members.push_back(member);
      }
    }
  }
  const std::string text = json::to_text(tree, json::Style::Pretty);

  // A file the user made read-only stays as it is, also for root, who would
  // otherwise replace it.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) {
    return std::unexpected(io_error(EACCES));
  }
  const auto written = engine::write_file_atomically(path, text, {.mode = 0600, .flush_folder = true});
  if (!written) {
    return std::unexpected(ConfigError{ConfigError::Kind::Io, written.error().text});
  }
  dirty = false;
  return {};
}

}  // namespace quorvexia::app
