// The timeline of a show: clip placements on output groups, markers, tempo
// changes, automation lanes and the audio track, with the editing settings
// of the timeline view and the timecode settings that drive playback.
// Positions and lengths count frames of the timeline's own frame rate.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/fwd.hpp"
#include "engine/show/audio_track.hpp"
#include "engine/show/automation.hpp"
#include "engine/show/timecode.hpp"
#include "engine/show/transition.hpp"

namespace quorvexia::engine {

// One clip placement on an output group (the timeline track).
struct TimelineClip {
  std::uint64_t id = 0;
  std::uint64_t clip_id = 0;          // the clip this placement plays
  std::uint32_t output_group_id = 0;  // the track it sits on
  std::uint64_t start_frame = 0;
  std::uint64_t duration_frames = 0;
  std::uint64_t fade_in_frames = 0;
  std::uint64_t fade_out_frames = 0;
  std::optional<ClipTransition> transition_in;  // used when it takes over its group

  friend bool operator==(const TimelineClip&, const TimelineClip&) = default;
};

// The colour of a marker; the value is the stored index.
enum class MarkerColor : std::uint8_t { Yellow = 0, Orange = 1, Red = 2, Pink = 3, Blue = 4, Green = 5 };
inline constexpr std::array<std::string_view, 6> kMarkerColorNames = {"yellow", "orange", "red",
                                                                      "pink",   "blue",   "green"};

// Display label: "Yellow", "Orange", "Red", "Pink", "Blue", "Green".
std::string_view label(MarkerColor c);
// JSON text: the lower-case name.
std::string_view name(MarkerColor c);

struct TimelineMarker {
  std::uint64_t id = 0;
  std::uint64_t frame = 0;
  std::string name;  // left out of JSON when empty
  MarkerColor color = MarkerColor::Yellow;

  friend bool operator==(const TimelineMarker&, const TimelineMarker&) = default;
};

// A tempo change, in force from `frame` on.
struct TempoPoint {
  std::uint64_t id = 0;
  std::uint64_t frame = 0;
  double bpm = 0.0;

  friend bool operator==(const TempoPoint&, const TempoPoint&) = default;
};

// Default construction gives the default timeline.
struct TimelineState {
  std::vector<TimelineClip> clips;
  float frames_per_pixel = 1.0f;  // horizontal zoom of the timeline view
  bool use_bpm_grid = false;      // work in beats of the tempo map
  bool snap_enabled = true;
  std::uint64_t default_duration_frames = 600;  // length of a new placement
  std::optional<std::uint64_t> end_frame;       // absent: no end
  bool loop_enabled = false;
  bool lock_clip_playback = false;  // playback inside a clip follows the timeline
  FrameRate frame_rate = FrameRate::Fps30NonDrop;
  TimecodeSource source = TimecodeSource::Internal;
  std::uint64_t default_fade_in_frames = 0;
  std::uint64_t default_fade_out_frames = 0;
  std::optional<AudioTrackState> audio_track;
  std::vector<AutomationLane> automation_lanes;
  std::vector<TimelineMarker> markers;
  std::vector<TempoPoint> tempo_points;
  double start_bpm = 120.0;  // tempo until the first tempo point

  friend bool operator==(const TimelineState&, const TimelineState&) = default;
};

// JSON. Objects (or arrays by position) with the fields' names as keys, in
// declaration order. Left out when writing: an absent `end_frame`,
// `audio_track` or `transition_in`, empty `markers` and `tempo_points`, an
// empty marker `name`. A project without a timeline holds null, which reads
// through std::optional<TimelineState>. A clip's "transition_in", when given,
// must hold a transition (null is refused).
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, TimelineClip& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, MarkerColor& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, TimelineMarker& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, TempoPoint& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, TimelineState& out);
void write_json(json::Writer& w, const TimelineClip& c);
void write_json(json::Writer& w, MarkerColor c);
void write_json(json::Writer& w, const TimelineMarker& m);
void write_json(json::Writer& w, const TempoPoint& p);
void write_json(json::Writer& w, const TimelineState& t);

}  // namespace quorvexia::engine
