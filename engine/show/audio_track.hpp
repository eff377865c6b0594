// The timeline's audio track: audio clips placed on the timeline, each with
// an optional beat grid of its source, and the 256-bin logarithmic spectrum
// scale.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>
#include "engine/json/fwd.hpp"

namespace quorvexia::engine {

// The start of a new tempo segment of a beat grid.
struct TempoChange {
  double seconds = 0.0;       // source time at which the segment begins
  std::uint32_t beats = 0;    // beats from the previous anchor to this change
  std::uint8_t bar_beat = 0;  // beat of the four-beat bar it falls on, 0 = downbeat

  friend bool operator==(const TempoChange&, const TempoChange&) = default;
};

// Where the beats and bars of the music fall in the source file. The records
// do not enforce the grid's invariants (see song::is_valid).
struct BeatGrid {
  double bpm = 120.0;                      // tempo of the last segment
  double first_downbeat_seconds = 0.0;     // the anchor
  std::vector<TempoChange> tempo_changes;  // in increasing time order

  friend bool operator==(const BeatGrid&, const BeatGrid&) = default;
};

// A stretch of an audio file on the timeline. Positions and lengths are in
// timeline frames.
struct AudioClip {
  std::uint64_t id = 0;
  std::string file_path;
  std::uint64_t start_frame = 0;
  std::uint64_t duration_frames = 0;
  std::uint64_t source_offset_frames = 0;
  std::uint64_t source_total_frames = 0;
  std::uint32_t sample_rate = 0;  // Hz; 0 = not yet determined
  std::uint16_t channels = 0;     // 0 = not yet determined
  float volume = 1.0f;
  std::optional<BeatGrid> beat_grid;

  friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

struct AudioTrackState {
  std::vector<AudioClip> clips;
  bool muted = false;
  float volume = 1.0f;

  friend bool operator==(const AudioTrackState&, const AudioTrackState&) = default;
};

// Debug texts naming the record and its fields, e.g.
// "TempoChange { seconds: 4.5, beats: 8, bar_beat: 0 }".
std::string to_string(const TempoChange& c);
std::string to_string(const BeatGrid& g);

// Bin 0..255 of a frequency in Hz on the spectrum scale: 20 Hz to 20 kHz,
// 85 bins per decade. NaN gives 0.
std::uint32_t frequency_to_bin(float frequency_hz);

// JSON: objects (or arrays by position) with the fields' names as keys, in
// declaration order; "beat_grid" is left out when absent and "tempo_changes"
// when empty. The clip, grid and change are read and written only inside
// the track.
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, AudioTrackState& out);
void write_json(json::Writer& w, const AudioTrackState& track);

}  // namespace quorvexia::engine
