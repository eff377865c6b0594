// Cue playback and the cue document on the show thread: the cue commands,
// turning the cue engine's pending group updates and overrides into
// output-group state, which controller drives the groups and what releasing
// one undoes, pruning cues of deleted clips, the record of ids made on
// request, and the cue feedback to controllers.
#pragma once

#include <cstdint>

#include "runtime/pipeline/tick/show_control.hpp"

namespace quorvexia::runtime {

class Pipeline;
struct CueCommand;

void apply_cue_command(Pipeline& p, CueCommand command);
// True for the variants that change the cue document (counted as edits).
bool cue_command_edits_document(const CueCommand& command);

void record_cue_creation(Pipeline& p, std::uint64_t token, std::uint64_t id);
void apply_cue_assignments(Pipeline& p);
// One tick of cue playback while cues drive the groups: playback that ends
// inside the cue engine's tick stops the cues as the Stop command does,
// otherwise what the tick activated reaches the groups.
void tick_cue_playback(Pipeline& p, float dt_seconds, float bpm);
void apply_cue_fx_overrides(Pipeline& p);
void set_active_controller(Pipeline& p, ActiveController controller);
void prune_dangling_cue_clips(Pipeline& p);
void release_current_controller_state(Pipeline& p);

// The transport state to OSC and to the MIDI play/pause and stop controls.
void send_cue_feedback(Pipeline& p);
// The active list's loop flag to OSC and to the MIDI loop controls.
void send_cue_loop_feedback(Pipeline& p);

}  // namespace quorvexia::runtime
