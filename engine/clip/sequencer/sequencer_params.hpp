// Step sequencer settings and the keyframe record that every curve-shaped
// setting (sequencers, envelopes, remap curves) is made of.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/clip/sync_rate.hpp"
#include "engine/frame/easing.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// A range a random keyframe draws its level from. Nothing requires
// min <= max.
struct RandomRange {
  float min = 0.0f;
  float max = 0.0f;

  friend bool operator==(const RandomRange&, const RandomRange&) = default;
};

// One point of a curve over one pass (phase 0..1 by convention).
struct SequencerKeyframe {
  float phase = 0.0f;
  float value = 0.0f;
  CurveType curve = CurveType::Linear;  // easing of the segment arriving here
  std::optional<RandomRange> random;    // present: a step sequencer rolls its level

  // Floats compare as floats: NaN equals nothing, 0 equals -0.
  friend bool operator==(const SequencerKeyframe&, const SequencerKeyframe&) = default;
};

using KeyframeList = std::vector<SequencerKeyframe>;

// Note length that keyframe phases snap to while being edited.
enum class SequencerSnap : std::uint8_t {
  Off = 0,
  Half = 1,
  Quarter = 2,
  Eighth = 3,
  Sixteenth = 4,
  ThirtySecond = 5
};

// The grid step in phase units: the note length divided by the beat count
// (0 beats count as 1); none for Off.
std::optional<float> phase_step(SequencerSnap snap, std::uint8_t beats);
// The phase moved to the nearest grid point, or to 1.0 when the end of the
// pass is nearer (a tie goes to the grid point); Off keeps the phase.
float snap_phase(SequencerSnap snap, std::uint8_t beats, float phase);

// The two keyframes of a new sequencer: (0, 1, Linear) and (1, 0, Linear).
KeyframeList default_sequencer_keyframes();

struct SequencerParams {
  std::uint8_t beats = 4;  // length of one pass in the sequencer's beats; 0 counts as 1
  KeyframeList keyframes = default_sequencer_keyframes();
  SyncRate rate_sync_rate = SyncRate::Bpm;
  bool bipolar = false;
  SequencerSnap snap = SequencerSnap::Sixteenth;
  std::uint32_t seed = 0;

  // Whether any keyframe carries a random range.
  bool has_random_keyframes() const;

  friend bool operator==(const SequencerParams&, const SequencerParams&) = default;
};

// Diagnostic texts: the type name and each field in declaration order,
// "SequencerKeyframe { phase: 0.0, value: 1.0, curve: Linear, random: none }";
// a snap value is its name.
std::string to_string(const RandomRange& v);
std::string to_string(const SequencerKeyframe& v);
std::string to_string(SequencerSnap v);
std::string to_string(const SequencerParams& v);

// JSON forms. Keyframes are written {"phase", "value", "curve"[, "random"]};
// readers accept the object and the positional array forms.
json::Status read_json(json::Reader& r, json::Node v, RandomRange& out);
json::Status read_json(json::Reader& r, json::Node v, SequencerKeyframe& out);
json::Status read_json(json::Reader& r, json::Node v, SequencerSnap& out);
json::Status read_json(json::Reader& r, json::Node v, SequencerParams& out);
void write_json(json::Writer& w, const RandomRange& v);
void write_json(json::Writer& w, const SequencerKeyframe& v);
void write_json(json::Writer& w, SequencerSnap v);
void write_json(json::Writer& w, const SequencerParams& v);

// A keyframe list: a JSON array of keyframes, read strictly (one bad element
// fails the list).
json::Status read_keyframes(json::Reader& r, json::Node v, KeyframeList& out);
void write_keyframes(json::Writer& w, const KeyframeList& v);

}  // namespace quorvexia::engine::clip
