// Loading and saving the four configuration files as one set.

#include "app/prefs/all_configs.hpp"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "engine/config_file/dirs.hpp"

namespace quorvexia::app {

namespace {

namespace cf = engine::config_file;

// The file's record, or its defaults after recording why it failed; such a
// file is set aside by its first save.
template <class T>
cf::ConfigFile<T> load_one(const std::filesystem::path& dir, std::vector<ConfigLoadError>& errors) {
  const std::filesystem::path path = dir / T::kFileName;
  auto loaded = cf::ConfigFile<T>::load(path);
  if (loaded) return std::move(*loaded);
  errors.push_back(std::move(loaded.error()));
  return cf::ConfigFile<T>::after_failed_load(path);
}

}  // namespace

AllConfigsLoadResult AllConfigs::load() {
  auto dir = cf::config_dir();
  if (!dir) throw std::runtime_error("config dir exists: " + dir.error().debug());
  return load_from(*dir);
}

AllConfigsLoadResult AllConfigs::load_from(const std::filesystem::path& dir) {
  std::vector<ConfigLoadError> errors;
  auto prefs = load_one<cf::AppPrefs>(dir, errors);
  auto midi = load_one<runtime::MidiConfig>(dir, errors);
  midi.value.merge_defaults();
  auto osc = load_one<runtime::OscConfig>(dir, errors);
  auto lasers = load_one<cf::LasersConfig>(dir, errors);
  return AllConfigsLoadResult{
      AllConfigs{std::move(prefs), std::move(midi), std::move(osc), std::move(lasers)}, std::move(errors)};
}

void AllConfigs::save_all_dirty(ConfigClock::time_point now) {
  prefs.save_if_dirty(now);
  midi.save_if_dirty(now);
  osc.save_if_dirty(now);
  lasers.save_if_dirty(now);
}

void AllConfigs::save_all_dirty() {
  if (prefs.dirty || midi.dirty || osc.dirty || lasers.dirty) {
    save_all_dirty(ConfigClock::now());
    return;
  }
  prefs.dirty_since.reset();
  midi.dirty_since.reset();
  osc.dirty_since.reset();
  lasers.dirty_since.reset();
}

void AllConfigs::force_save_all() {
  prefs.force_save_if_dirty();
  midi.force_save_if_dirty();
  osc.force_save_if_dirty();
  lasers.force_save_if_dirty();
}

std::expected<void, PrefsError> clear_config_file(std::string_view name) {
  auto path = cf::config_path(name);
  if (!path) return std::unexpected(PrefsError::from(path.error()));
  std::error_code ec;
  // remove() is false without an error when nothing is there.
  std::filesystem::remove(*path, ec);
  if (ec) return std::unexpected(PrefsError{PrefsError::Kind::Io, ec.message()});
  return {};
}

}  // namespace quorvexia::app
