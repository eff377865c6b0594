// The saved project document: the record a show is held in on disk, its
// defaults and its JSON form.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/fx/effect.hpp"
#include "engine/json/fwd.hpp"
#include "engine/json/value.hpp"
#include "engine/project/dmx_patch.hpp"
#include "engine/project/project_error.hpp"
#include "engine/show/beam_view.hpp"
#include "engine/show/cue.hpp"
#include "engine/show/tempo.hpp"
#include "engine/show/timeline.hpp"

namespace quorvexia::engine::project {

using Rgb8 = std::array<std::uint8_t, 3>;

struct ProjectFile {
  std::optional<std::uint32_t> version = kCurrentProjectVersion;
  std::vector<clip::Clip> clips;
  // Effect chains of the output groups by group id.
  fx::GroupEffects group_effects;
  std::map<std::uint32_t, OgDmxConfig> group_dmx_patches;
  std::optional<CueState> cues;
  std::optional<TimelineState> timeline;
  float bpm = 120.0f;
  float speed_multiplier = 1.0f;
  BpmSource bpm_source = BpmSource::Internal;
  // The tempo choice of older documents: read, used once after loading to
  // pick the tempo source, never written.
  bool link_enabled = false;
  std::optional<std::uint64_t> selected_clip;
  std::optional<std::vector<Rgb8>> custom_colors;
  std::optional<BeamViewConfig> beam_view;
  MaxColumns max_columns;
  MasterDmxPatch master_dmx_patch;

  // Defined out of line: the record is large.
  ProjectFile();
  ProjectFile(const ProjectFile&);
  ProjectFile(ProjectFile&&) noexcept;
  ProjectFile& operator=(const ProjectFile&);
  ProjectFile& operator=(ProjectFile&&) noexcept;
  ~ProjectFile();
};

// True when no chain has an effect or a removed default preset (an empty map
// too): the project then leaves "group_effects" out.
bool is_empty_group_effects(const fx::GroupEffects& group_effects);
// True when every configuration is_empty (an empty map too).
bool is_empty_group_dmx_patches(const std::map<std::uint32_t, OgDmxConfig>& patches);

// JSON: the document's members in declaration order, each left out where it
// holds nothing worth storing; only "clips" is required. Map keys are
// decimal group ids.
QV_JSON_DECLARE(ProjectFile);

}  // namespace quorvexia::engine::project
