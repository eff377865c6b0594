#include "engine/show/audio_track.hpp"

#include <algorithm>
#include <cmath>

#include "engine/json/record.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine {

std::string to_string(const TempoChange& c) {
  return "TempoChange { seconds: " + json::display_float(c.seconds) + ", beats: " + std::to_string(c.beats) +
         ", bar_beat: " + std::to_string(c.bar_beat) + " }";
}

std::string to_string(const BeatGrid& g) {
  std::string out = "BeatGrid { bpm: " + json::display_float(g.bpm) +
                    ", first_downbeat_seconds: " + json::display_float(g.first_downbeat_seconds) +
                    ", tempo_changes: [";
  for (std::size_t i = 0; i < g.tempo_changes.size(); ++i) {
    if (i > 0) out += ", ";
    out += to_string(g.tempo_changes[i]);
  }
  return out + "] }";
}

std::uint32_t frequency_to_bin(float frequency_hz) {
  float f = frequency_hz;
  if (!std::isnan(f)) f = std::min(20000.0f, std::max(20.0f, f));
  const float x = std::log10(f / 20.0f) / 3.0f * 255.0f;
  const auto bin = saturating_cast<std::uint32_t>(round_half_away(x));
  return std::min<std::uint32_t>(bin, 255);
}

// ---- JSON -----------------------------------------------------------------------

// The clip, grid and tempo change are read and written only inside the track.
json::Status read_json(json::Reader& r, json::Node v, TempoChange& out);
json::Status read_json(json::Reader& r, json::Node v, BeatGrid& out);
json::Status read_json(json::Reader& r, json::Node v, AudioClip& out);
void write_json(json::Writer& w, const TempoChange& c);
void write_json(json::Writer& w, const BeatGrid& g);
void write_json(json::Writer& w, const AudioClip& c);

namespace {

const auto kTempoChangeRecord =
    json::record<TempoChange>("TempoChange", json::field("seconds", &TempoChange::seconds).required(),
                              json::field("beats", &TempoChange::beats).required(),
                              json::field("bar_beat", &TempoChange::bar_beat).required());

const auto kBeatGridRecord = json::record<BeatGrid>(
    "BeatGrid", json::field("bpm", &BeatGrid::bpm).required(),
    json::field("first_downbeat_seconds", &BeatGrid::first_downbeat_seconds).required(),
    json::field("tempo_changes", &BeatGrid::tempo_changes).skip_if(+[](const std::vector<TempoChange>& v) {
      return v.empty();
    }));

const auto kAudioClipRecord = json::record<AudioClip>(
    "AudioClip", json::field("id", &AudioClip::id).required(),
    json::field("file_path", &AudioClip::file_path).required(),
    json::field("start_frame", &AudioClip::start_frame).required(),
    json::field("duration_frames", &AudioClip::duration_frames).required(),
    json::field("source_offset_frames", &AudioClip::source_offset_frames).required(),
    json::field("source_total_frames", &AudioClip::source_total_frames).required(),
    json::field("sample_rate", &AudioClip::sample_rate).required(),
    json::field("channels", &AudioClip::channels).required(), json::field("volume", &AudioClip::volume),
    json::field("beat_grid", &AudioClip::beat_grid).skip_if(json::is_none<BeatGrid>));

const auto kAudioTrackRecord = json::record<AudioTrackState>(
    "AudioTrackState", json::field("clips", &AudioTrackState::clips).required(),
    json::field("muted", &AudioTrackState::muted), json::field("volume", &AudioTrackState::volume));

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, TempoChange& out) {
  return json::read_record(r, v, out, kTempoChangeRecord);
}
json::Status read_json(json::Reader& r, json::Node v, BeatGrid& out) {
  return json::read_record(r, v, out, kBeatGridRecord);
}
json::Status read_json(json::Reader& r, json::Node v, AudioClip& out) {
  return json::read_record(r, v, out, kAudioClipRecord);
}
json::Status read_json(json::Reader& r, json::Node v, AudioTrackState& out) {
  return json::read_record(r, v, out, kAudioTrackRecord);
}

void write_json(json::Writer& w, const TempoChange& c) { json::write_record(w, c, kTempoChangeRecord); }
void write_json(json::Writer& w, const BeatGrid& g) { json::write_record(w, g, kBeatGridRecord); }
void write_json(json::Writer& w, const AudioClip& c) { json::write_record(w, c, kAudioClipRecord); }
void write_json(json::Writer& w, const AudioTrackState& t) { json::write_record(w, t, kAudioTrackRecord); }

}  // namespace quorvexia::engine
