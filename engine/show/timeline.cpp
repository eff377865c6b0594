#include "engine/show/timeline.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine {

std::string_view label(MarkerColor c) {
  constexpr std::string_view kLabels[] = {"Yellow", "Orange", "Red", "Pink", "Blue", "Green"};
  const auto i = static_cast<std::size_t>(c);
  return i < std::size(kLabels) ? kLabels[i] : kLabels[0];
}

std::string_view name(MarkerColor c) {
  const auto i = static_cast<std::size_t>(c);
  return i < kMarkerColorNames.size() ? kMarkerColorNames[i] : kMarkerColorNames[0];
}

namespace {

const json::EnumSpec kMarkerColorSpec{kMarkerColorNames};

// A transition key that is present must hold a transition: null is refused
// by the transition's own reader rather than read as absent.
json::Status read_present_transition(json::Reader& r, json::Node v, std::optional<ClipTransition>& out) {
  ClipTransition t;
  QV_JSON_TRY(read_json(r, v, t));
  out = t;
  return {};
}

const auto kClipRecord =
    json::record<TimelineClip>("TimelineClip", json::field("id", &TimelineClip::id).required(),
                               json::field("clip_id", &TimelineClip::clip_id).required(),
                               json::field("output_group_id", &TimelineClip::output_group_id).required(),
                               json::field("start_frame", &TimelineClip::start_frame).required(),
                               json::field("duration_frames", &TimelineClip::duration_frames).required(),
                               json::field("fade_in_frames", &TimelineClip::fade_in_frames),
                               json::field("fade_out_frames", &TimelineClip::fade_out_frames),
                               json::field("transition_in", &TimelineClip::transition_in)
                                   .skip_if(json::is_none<ClipTransition>)
                                   .read_with(read_present_transition));

const auto kMarkerRecord = json::record<TimelineMarker>(
    "TimelineMarker", json::field("id", &TimelineMarker::id).required(),
    json::field("frame", &TimelineMarker::frame).required(),
    json::field("name", &TimelineMarker::name).skip_if(+[](const std::string& s) { return s.empty(); }),
    json::field("color", &TimelineMarker::color));

const auto kTempoPointRecord = json::record<TempoPoint>(
    "TempoPoint", json::field("id", &TempoPoint::id).required(),
    json::field("frame", &TempoPoint::frame).required(), json::field("bpm", &TempoPoint::bpm).required());

template <class T>
bool is_empty(const std::vector<T>& v) {
  return v.empty();
}

const auto kTimelineRecord = json::record<TimelineState>(
    "TimelineState", json::field("clips", &TimelineState::clips).required(),
    json::field("frames_per_pixel", &TimelineState::frames_per_pixel),
    json::field("use_bpm_grid", &TimelineState::use_bpm_grid),
    json::field("snap_enabled", &TimelineState::snap_enabled),
    json::field("default_duration_frames", &TimelineState::default_duration_frames),
    json::field("end_frame", &TimelineState::end_frame).skip_if(json::is_none<std::uint64_t>),
    json::field("loop_enabled", &TimelineState::loop_enabled),
    json::field("lock_clip_playback", &TimelineState::lock_clip_playback),
    json::field("frame_rate", &TimelineState::frame_rate), json::field("source", &TimelineState::source),
    json::field("default_fade_in_frames", &TimelineState::default_fade_in_frames),
    json::field("default_fade_out_frames", &TimelineState::default_fade_out_frames),
    json::field("audio_track", &TimelineState::audio_track).skip_if(json::is_none<AudioTrackState>),
    json::field("automation_lanes", &TimelineState::automation_lanes),
    json::field("markers", &TimelineState::markers).skip_if(is_empty<TimelineMarker>),
    json::field("tempo_points", &TimelineState::tempo_points).skip_if(is_empty<TempoPoint>),
    json::field("start_bpm", &TimelineState::start_bpm));

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, TimelineClip& out) {
  return json::read_record(r, v, out, kClipRecord);
}
json::Status read_json(json::Reader& r, json::Node v, MarkerColor& out) {
  return json::read_enum(r, v, kMarkerColorSpec, out);
}
json::Status read_json(json::Reader& r, json::Node v, TimelineMarker& out) {
  return json::read_record(r, v, out, kMarkerRecord);
}
json::Status read_json(json::Reader& r, json::Node v, TempoPoint& out) {
  return json::read_record(r, v, out, kTempoPointRecord);
}
json::Status read_json(json::Reader& r, json::Node v, TimelineState& out) {
  return json::read_record(r, v, out, kTimelineRecord);
}

void write_json(json::Writer& w, const TimelineClip& c) { json::write_record(w, c, kClipRecord); }
void write_json(json::Writer& w, MarkerColor c) { w.string(name(c)); }
void write_json(json::Writer& w, const TimelineMarker& m) { json::write_record(w, m, kMarkerRecord); }
void write_json(json::Writer& w, const TempoPoint& p) { json::write_record(w, p, kTempoPointRecord); }
void write_json(json::Writer& w, const TimelineState& t) { json::write_record(w, t, kTimelineRecord); }

}  // namespace quorvexia::engine
