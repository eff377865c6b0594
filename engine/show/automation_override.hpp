// The parameters of the selected clip that automation lanes override in the
// current tick: which lane drives each one and with which value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/macros/macro_target.hpp"

namespace quorvexia::engine {

inline constexpr std::size_t kMacroLinkCount = 6;

// The value a lane gives.
struct AutomatedValue {
  std::uint64_t lane_id = 0;
  float value = 0.0f;
  friend bool operator==(const AutomatedValue&, const AutomatedValue&) = default;
};

// One overridden parameter, for all layers or one layer of the clip.
struct ActiveOverride {
  clip::LayerScope scope{};
  clip::MacroTarget target{};
  std::uint64_t lane_id = 0;
  float value = 0.0f;  // in the parameter's own units
  friend bool operator==(const ActiveOverride&, const ActiveOverride&) = default;
};

// Answer of ActiveAutomation::param_override.
struct ParamOverride {
  std::uint64_t lane_id = 0;
  float value = 0.0f;
  bool playing = false;
  friend bool operator==(const ParamOverride&, const ParamOverride&) = default;
};

struct ActiveAutomation {
  std::optional<std::uint64_t> clip_id;  // the selected clip; absent when none
  std::array<std::optional<AutomatedValue>, kMacroLinkCount> macro_links{};
  std::vector<ActiveOverride> overrides;  // in recording order
  bool playing = false;                   // the timeline played in the recording tick

  // Starts a tick: stores both, drops every override and macro-link value.
  void reset(std::optional<std::uint64_t> clip_id, bool playing);

  // Replaces the value of the entry with the same scope and target (keeping
  // its place), or appends a new entry.
  void record_override(const clip::MacroTarget& target, const clip::LayerScope& scope, std::uint64_t lane_id,
                       float value);

  // Stores a macro lane's value for its link; a link index of 6 or more
  // fills nothing and returns false.
  bool record_macro_link(std::uint64_t link_index, std::uint64_t lane_id, float value);

  // The override of `target` for layer `layer_id`: a layer-specific entry wins
  // over an all-layers one, wherever either stands.
  std::optional<ParamOverride> param_override(const clip::MacroTarget& target, std::uint64_t layer_id) const;

  // No clip, no macro-link value and no override.
  bool is_empty() const;

  friend bool operator==(const ActiveAutomation&, const ActiveAutomation&) = default;
};

}  // namespace quorvexia::engine
