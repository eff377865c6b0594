// Timeline playback on the show thread: which output groups the timeline
// drives, the clips under the playhead handed to them, the automation of
// effect controls and group opacity, the clip loop that repeats one timeline
// clip as the clock's loop region, and keying every lane at a frame.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvexia::runtime {

class Pipeline;

// Every output group in order, less those under a manual preview.
std::vector<std::uint32_t> timeline_driven_groups(const Pipeline& p);
void apply_timeline(Pipeline& p);
// The timeline clips at the clock's position on the given groups, with the
// timeline's opacity and transitions.
void apply_timeline_assignments(Pipeline& p, const std::vector<std::uint32_t>& groups);
// Lanes at the clock's position turned into effect and opacity overrides.
void apply_timeline_automation(Pipeline& p, const std::vector<std::uint32_t>& groups);

void start_clip_loop(Pipeline& p, std::uint64_t timeline_clip_id);
void end_clip_loop(Pipeline& p);
void end_clip_loop_unprompted(Pipeline& p, bool stop);
void drop_clip_loop_outside_region(Pipeline& p);
// Once per tick: a loop against external timecode ends; a loop whose
// timeline clip is gone ends and stops the clock; otherwise the clock's loop
// region follows the clip and a position outside it goes back to its start.
void keep_clip_loop(Pipeline& p);
// A clip loop is active and its timeline clip still has a duration and an
// output group.
bool clip_loop_runs(const Pipeline& p);

// Keys every lane with its target's current value (effect controls and group
// opacity); with `only_changed`, lanes already within 0.0001 of it are left.
void keyframe_all_lanes(Pipeline& p, std::uint64_t frame, bool only_changed);

// The timeline takes the output groups (releasing the current controller)
// unless it has them already.
void claim_timeline(Pipeline& p);

}  // namespace quorvexia::runtime
