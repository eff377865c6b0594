// Copying the show's own changes into the configuration records.

#include "app/persistence/config_persistence.hpp"

#include <algorithm>
#include <filesystem>

#include "app/prefs/all_configs.hpp"
#include "app/prefs/prefs_manager.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::app {

namespace {

// The frame rates a preference may hold.
constexpr std::uint32_t kMinFps = 5;
constexpr std::uint32_t kMaxFps = 144;

template <class T>
const T& or_empty(const runtime::Shared<T>& shared) {
  static const T empty{};
  return shared ? *shared : empty;
}

}  // namespace

std::optional<std::string_view> project_path_of(const runtime::PipelineState& state) {
  const auto& path = state.project.project_path;
  if (!path || !*path) return std::nullopt;
  return std::string_view(**path);
}

bool ConfigPersistence::observe(const runtime::PipelineState& state,
                                std::optional<std::string_view> project_path, AllConfigs& configs,
                                PrefsManager& prefs) {
  if (last_frame_rate_ != state.frame_rate) {
    prefs.set_fps(std::clamp(state.frame_rate, kMinFps, kMaxFps));
    last_frame_rate_ = state.frame_rate;
  }

  if (!setup_seen_ || lasers_ != state.lasers || output_groups_ != state.output_groups ||
      laser_profiles_ != state.laser_profiles) {
    auto& lasers = configs.lasers.value;
    lasers.version = engine::config_file::LasersConfig::kCurrentVersion;
    lasers.lasers = or_empty(state.lasers);
    lasers.output_groups.clear();
    for (const auto& group : or_empty(state.output_groups))
      lasers.output_groups.push_back(engine::json::to_json_tree(group));
    lasers.laser_profiles = or_empty(state.laser_profiles);
    configs.lasers.dirty = true;
    setup_seen_ = true;
    lasers_ = state.lasers;
    output_groups_ = state.output_groups;
    laser_profiles_ = state.laser_profiles;
  }

  const std::uint64_t generation = state.project.project_generation;
  if (generation == 0) return false;
  // The new project that replaced a failed start must not make the
  // preferences forget the project that failed to open.
  if (generation == 1 && startup_fell_back_ && !project_path) return false;
  const auto& stored = prefs.prefs().last_project_path;
  if (stored.has_value() == project_path.has_value() && (!stored || *stored == *project_path)) return false;
  const std::uint64_t before = prefs.revision();
  prefs.set_last_project_path(project_path ? std::optional(std::filesystem::path(*project_path))
                                           : std::nullopt);
  return prefs.revision() != before;
}

}  // namespace quorvexia::app
