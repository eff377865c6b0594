// The project as the show thread publishes it, turned into the saved project
// document and back.
#pragma once

#include "engine/project/project_file.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

// The live groups' chains first, then the remembered ones; empty chains and
// an untouched timeline or audio track are left out; "link_enabled" is never
// written (the tempo source says whether Link runs).
engine::project::ProjectFile to_project_file(const ProjectSnapshot& snapshot);
// Absent cues become no lists, an absent timeline the default one.
ProjectSnapshot from_project_file(const engine::project::ProjectFile& file);

// The timeline settings of a stored timeline, and back.
TimelineSettings timeline_settings_of(const engine::TimelineState& timeline);
void write_timeline_settings(const TimelineSettings& settings, engine::TimelineState& timeline);

}  // namespace quorvexia::runtime
