// The tempo the show runs at, read the same way by the tick, the cue
// engine's calls and the tempo feedback: the timeline's tempo while it
// overrides, the Link session's while Link is the source and the session is
// on, else the BPM clock's.
#pragma once

#include "runtime/pipeline/tick/show_inputs.hpp"

namespace quorvexia::runtime {

class Pipeline;

// Reads the Link session only when no tempo override is in force.
float effective_bpm(const Pipeline& p);
// The Link session as the tick reads it once per tick.
LinkSnapshot link_snapshot(const Pipeline& p);

}  // namespace quorvexia::runtime
