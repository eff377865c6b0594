// Parts of the open project that the show thread keeps as plain records:
// the document values the show does not use itself (custom colours, beam
// view, the column count and the master DMX patch); the timeline's settings
// are in timeline_settings.hpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/project/dmx_patch.hpp"
#include "engine/project/project_file.hpp"
#include "engine/show/beam_view.hpp"
#include "runtime/pipeline/project/timeline_settings.hpp"

namespace quorvexia::runtime {

struct ProjectDocument {
  std::optional<std::vector<engine::project::Rgb8>> custom_colors;
  std::optional<engine::BeamViewConfig> beam_view;
  engine::MaxColumns max_columns;
  engine::project::MasterDmxPatch master_dmx_patch;

  friend bool operator==(const ProjectDocument&, const ProjectDocument&) = default;
};

}  // namespace quorvexia::runtime
