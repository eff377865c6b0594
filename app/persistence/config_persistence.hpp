#pragma once

// ConfigPersistence: copies into the configuration records what the show
// thread changed on its own — its frame rate, its laser setup and the path
// of its project — by comparing each published state with the last one it
// saw. It only changes records and marks them; writing the files is the
// caller's (the configuration set's debounced save).
//
// Thread ownership: the host thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/laser/laser.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "runtime/output_group/output_group.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::app {

struct AllConfigs;
class PrefsManager;

class ConfigPersistence {
 public:
  // `startup_fell_back`: the start-up project failed to load and the show
  // started with a new project instead.
  explicit ConfigPersistence(bool startup_fell_back) : startup_fell_back_(startup_fell_back) {}

  // `project_path`: the path the show's project was loaded from or saved
  // to; none for a new or converted project. True when the preferences'
  // last project path changed (the caller then writes them at once).
  bool observe(const runtime::PipelineState& state, std::optional<std::string_view> project_path,
               AllConfigs& configs, PrefsManager& prefs);

 private:
  std::optional<std::uint32_t> last_frame_rate_;
  // The laser setup seen last, held so its identity cannot be reused.
  bool setup_seen_ = false;
  runtime::Shared<std::vector<engine::laser::Laser>> lasers_;
  runtime::Shared<std::vector<runtime::output_group::OutputGroup>> output_groups_;
  runtime::Shared<std::vector<engine::laser_profile::LaserProfile>> laser_profiles_;
  bool startup_fell_back_ = false;
};

// The path of the project the state's show holds, if it has one.
std::optional<std::string_view> project_path_of(const runtime::PipelineState& state);

}  // namespace quorvexia::app
