// Timeline edits: the check that everything an edit names still exists, and
// carrying the edit out on the timeline engine or the audio track with the
// change marks it raises.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "engine/show/automation.hpp"
#include "engine/show/timeline_undo_state.hpp"
#include "runtime/control/dispatch/error.hpp"

namespace quorvexia::runtime {

class Pipeline;
struct TimelineEdit;
struct TimelineClipMove;

std::expected<void, ControlError> validate_timeline_edit(const Pipeline& p, const TimelineEdit& edit);
// The audio-clip variants; every other variant is accepted.
std::expected<void, ControlError> validate_audio_clip_edit(const Pipeline& p, const TimelineEdit& edit);
void apply_timeline_edit(Pipeline& p, TimelineEdit edit);
void move_timeline_selection(Pipeline& p, const std::vector<TimelineClipMove>& clips,
                             const std::vector<engine::AutomationKeyframeMove>& keyframes,
                             bool with_keyframes);

}  // namespace quorvexia::runtime
