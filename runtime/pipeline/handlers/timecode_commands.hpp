// The timecode transport commands, the tempo source switch and the adoption
// of the timeline's tempo as the show's.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/show/tempo.hpp"
#include "engine/show/timecode.hpp"

namespace quorvexia::runtime {

class Pipeline;
struct TimecodeCommand;

void handle_timecode_command(Pipeline& p, TimecodeCommand command);
void set_bpm_source(Pipeline& p, engine::BpmSource source);
// The tempo the timeline offers the show: the first ready audio clip's beat
// grid, else the first tempo point; none without either.
std::optional<double> timeline_adoption_tempo(const Pipeline& p);
// Nothing when `skip` (an audio clip already has a beat grid, or the
// timeline already had tempo points).
void adopt_timeline_tempo(Pipeline& p, bool skip);
// Frames of `seconds` at the rate: at least one, signed like the seconds.
std::int64_t skip_seconds_frames(float seconds, engine::FrameRate rate);

}  // namespace quorvexia::runtime
