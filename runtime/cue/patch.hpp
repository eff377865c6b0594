// The patch records of a cue list and a cue: each field is either absent
// (left as it is) or present; the nullable ones may be present as none, which
// hands the value back to the list's default.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/show/cue.hpp"

namespace quorvexia::runtime {

// absent / present(none) / present(value)
template <class T>
using Nullable = std::optional<std::optional<T>>;

struct CueItemPatch {
  Nullable<float> duration;
  std::optional<bool> hold;
  Nullable<float> fade_in;
  Nullable<float> fade_out;
  std::optional<std::vector<engine::CueGroupAssignment>> group_assignments;
  Nullable<engine::ClipTransition> transition;
  std::optional<std::vector<engine::CueOverride>> overrides;
  std::optional<std::size_t> index;
};

struct CueListPatch {
  std::optional<std::string> name;
  std::optional<bool> loop_enabled;
  Nullable<float> default_duration;
  Nullable<float> default_fade_in;
  Nullable<float> default_fade_out;
  std::optional<engine::CueDurationMode> duration_mode;
  std::optional<engine::ClipTransition> default_transition;
};

}  // namespace quorvexia::runtime
