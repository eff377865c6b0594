#pragma once

#include "engine/show/audio_track.hpp"

namespace quorvexia::engine::test {

// First downbeat 0.5 s; changes at 4.5 s (8 beats, bar beat 0) and 8.5 s
// (6 beats, bar beat 2); final tempo 120: segments at 120, 90 and 120 BPM.
inline BeatGrid grid_g() { return BeatGrid{120.0, 0.5, {TempoChange{4.5, 8, 0}, TempoChange{8.5, 6, 2}}}; }

}  // namespace quorvexia::engine::test
