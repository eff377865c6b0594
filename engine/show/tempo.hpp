// Where the show's tempo comes from, and the two show-wide output settings
// that external controls address directly.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>
#include "engine/json/fwd.hpp"

namespace quorvexia::engine {

enum class BpmSource : std::uint8_t {
  Internal = 0,   // the project's own BPM setting
  MidiClock = 1,  // an incoming MIDI clock
  Link = 2,       // the Link session
  Timeline = 3,   // the timeline's tempo lane
};
inline constexpr std::array<std::string_view, 4> kBpmSourceNames = {"Internal", "MidiClock", "Link",
                                                                    "Timeline"};

enum class GlobalOutputParam : std::uint8_t {
  Blackout = 0,  // the global output blackout
  Speed = 1,     // the global speed
};
inline constexpr std::array<std::string_view, 2> kGlobalOutputParamNames = {"Blackout", "Speed"};

// Display text: the value's name.
constexpr std::string_view name(BpmSource s) { return kBpmSourceNames[static_cast<std::size_t>(s) & 3u]; }
constexpr std::string_view name(GlobalOutputParam p) {
  return kGlobalOutputParamNames[static_cast<std::size_t>(p) & 1u];
}

// JSON: the name as a string; reading also takes {"Name": null}.
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, BpmSource& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, GlobalOutputParam& out);
void write_json(json::Writer& w, BpmSource s);
void write_json(json::Writer& w, GlobalOutputParam p);

}  // namespace quorvexia::engine
