// Timecode positions: a frame count from the start of the day at one of the
// four frame rates, its "HH:MM:SS:FF" text (";" before the frames at 29.97
// drop-frame) and the last frame of a 24-hour day.
#pragma once

#include <cstdint>
#include <string>

#include "engine/show/timecode.hpp"

namespace quorvexia::sync {

// The last frame of a 24-hour day at the rate.
std::uint64_t max_position(engine::FrameRate rate);

// "HH:MM:SS:FF", with ";" before the frames at drop-frame; hours are not
// reduced to one day.
std::string format_timecode(std::uint64_t frames, engine::FrameRate rate);

}  // namespace quorvexia::sync
