// The timecode settings of a show: the frame rate in which the timeline
// counts frames, and the clock that drives the timeline position.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>
#include "engine/json/fwd.hpp"

namespace quorvexia::engine {

// A timecode frame rate; the value is the stored index. The default, where
// a record leaves it out, is Fps30NonDrop.
enum class FrameRate : std::uint8_t {
  Fps24 = 0,
  Fps25 = 1,
  Fps2997DropFrame = 2,  // 30000/1001 frames per second, drop-frame numbering
  Fps30NonDrop = 3,
};

// A value-initialised FrameRate is Fps24: records holding one start from this.
inline constexpr FrameRate kDefaultFrameRate = FrameRate::Fps30NonDrop;

namespace detail {
constexpr std::size_t frame_rate_index(FrameRate r) { return static_cast<std::size_t>(r) & 3u; }
}  // namespace detail

// Whole frame slots per timecode second (frame numbers 0 to nominal - 1).
constexpr std::uint32_t nominal_fps(FrameRate r) {
  constexpr std::uint32_t kNominal[] = {24, 25, 30, 30};
  return kNominal[detail::frame_rate_index(r)];
}
// The rate at which seconds turn into frames.
constexpr double exact_fps(FrameRate r) {
  constexpr double kExact[] = {24.0, 25.0, 30000.0 / 1001.0, 30.0};
  return kExact[detail::frame_rate_index(r)];
}
constexpr bool is_drop_frame(FrameRate r) { return r == FrameRate::Fps2997DropFrame; }
// Short label: "24", "25", "29.97df", "30".
constexpr std::string_view label(FrameRate r) {
  constexpr std::string_view kLabels[] = {"24", "25", "29.97df", "30"};
  return kLabels[detail::frame_rate_index(r)];
}
// JSON text: "Fps24", "Fps25", "Fps2997DropFrame", "Fps30NonDrop".
std::string_view name(FrameRate r);

// The clock that moves the timeline; the default is Internal.
enum class TimecodeSource : std::uint8_t {
  Internal = 0,  // the program's own clock (play, pause, seek)
  Smpte = 1,     // incoming linear timecode decoded from an audio input
  Mtc = 2,       // incoming MIDI timecode
};
std::string_view name(TimecodeSource s);

// JSON: the name as a string; reading also takes {"Name": null}.
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, FrameRate& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, TimecodeSource& out);
void write_json(json::Writer& w, FrameRate rate);
void write_json(json::Writer& w, TimecodeSource s);

}  // namespace quorvexia::engine
