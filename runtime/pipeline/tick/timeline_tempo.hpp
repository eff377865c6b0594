// The timeline's tempo on the show thread: each tick the beat grid at the
// clock's position becomes the tempo override while the timeline is the
// tempo source, and a change of controller lets go of it or keeps the beat
// running on from where the timeline left it.
#pragma once

#include <cstdint>

#include "dac/time/clock.hpp"

namespace quorvexia::runtime {

class Pipeline;
struct LinkSnapshot;
struct ShowControl;

void tick_timeline_tempo(Pipeline& p, const LinkSnapshot& link, ::quorvexia::dac::Instant now);
// Any change of controller but cues taking over: the override ends and the
// next grid anchors afresh.
void free_timeline_tempo(ShowControl& s);
// Cues take the groups: the override ends, but its tempo and beat stay the
// anchor the beat runs on from.
void keep_timeline_tempo(ShowControl& s);
// How often the timeline's tempo map has been built (for tests).
std::uint64_t timeline_grid_builds(const ShowControl& s);

}  // namespace quorvexia::runtime
