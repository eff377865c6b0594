// Timecode positions: a frame count from the start of the day at one of the
// four frame rates, its "HH:MM:SS:FF" text (";" before the frames at 29.97
// drop-frame), the parser for that text and the last frame of a 24-hour day.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/show/timecode.hpp"

namespace quorvexia::sync {

// The last frame of a 24-hour day at the rate.
std::uint64_t max_position(engine::FrameRate rate);

// "HH:MM:SS:FF", with ";" before the frames at drop-frame; hours are not
// reduced to one day.
std::string format_timecode(std::uint64_t frames, engine::FrameRate rate);

// The frame count of the labels hours:minutes:seconds:frames at the rate, or
// none when they are out of range for it (hours < 24, minutes and seconds
// < 60, frames below the rate's labels per second) or name a label that
// drop-frame skips. At drop-frame this is the inverse of format_timecode.
std::optional<std::uint64_t> frames_from_labels(unsigned hours, unsigned minutes, unsigned seconds,
                                                unsigned frames, engine::FrameRate rate);

// A frame count together with the rate that gives the frames their meaning.
// Counts past the day are allowed; the clocks holding positions clamp them.
struct TimecodePosition {
  std::uint64_t frames = 0;
  engine::FrameRate frame_rate = engine::FrameRate::Fps30NonDrop;

  std::string format() const { return format_timecode(frames, frame_rate); }
  double seconds() const { return static_cast<double>(frames) / engine::exact_fps(frame_rate); }
  // "HH:MM:SS:FF" at the rate (";" taken anywhere for ":", white space
  // around it ignored); none when the text is no valid timecode for it.
  static std::optional<TimecodePosition> parse_hmsf(std::string_view text, engine::FrameRate rate);
  static std::uint64_t max_position(engine::FrameRate rate) { return sync::max_position(rate); }

  friend bool operator==(const TimecodePosition&, const TimecodePosition&) = default;
};

}  // namespace quorvexia::sync
