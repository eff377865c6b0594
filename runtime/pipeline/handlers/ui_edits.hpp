// The GUI's cue and timeline edits: applied like the plain ones, and
// recorded as undo steps (with their merge keys) when they changed
// something, which also counts a project edit.
#pragma once

#include <cstdint>
#include <optional>

namespace quorvexia::runtime {

class Pipeline;
struct CueEdit;
struct TimelineEdit;

void handle_cue_edit_ui(Pipeline& p, CueEdit edit, std::optional<std::uint64_t> gesture);
void handle_timeline_edit_ui(Pipeline& p, TimelineEdit edit, std::optional<std::uint64_t> gesture);

}  // namespace quorvexia::runtime
