// The settings of one periodic signal generator: an axis of a lissajous
// source (x, y, z) or the oscillator of an oscillator modulator.
#pragma once

#include <string>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/sync_rate.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// A plain value; the ranges the parameters offer for editing are not limits
// of the record. Default construction gives the default axis oscillator
// (note its level of 0).
struct Oscillator {
  float cycles = 1.0f;        // full waveform cycles across the frame
  float phase_offset = 0.0f;  // degrees
  float speed = 0.0f;         // carried along; no parameter writes it
  float level = 0.0f;         // amplitude multiplier
  float exponent = 0.0f;      // > 0 sharpens peaks, < 0 flattens them
  float pulse_width = 0.5f;   // high share of each square-wave cycle
  WaveformType waveform = WaveformType::Sine;
  bool phase_mod_sync = false;
  SyncRate phase_mod_sync_rate = SyncRate::Bpm;
  float phase_speed_hz = 0.0f;  // phase speed while not locked to the tempo
  float spread = 0.0f;          // phase offset per laser
  bool phase_bpm_sync = false;  // the phase follows the tempo at phase_bpm_sync_rate
  SyncRate phase_bpm_sync_rate = SyncRate::Bpm;

  // Floats compare as floats: NaN equals nothing, 0 equals -0.
  friend bool operator==(const Oscillator&, const Oscillator&) = default;
};

// "Oscillator { cycles: 1.0, phase_offset: 0.0, ... }", every field in order.
std::string to_string(const Oscillator& o);

// JSON: an object whose "speed", "spread", "phase_mod_sync" and
// "phase_mod_sync_rate" are left out at their defaults (0, 0, false, bpm);
// "cycles", "phase_offset", "level" and "waveform" are required on reading.
// Reading also takes the positional array of the thirteen fields. An
// optional oscillator (a modulator's) reads null as none.
json::Status read_json(json::Reader& r, json::Node v, Oscillator& out);
void write_json(json::Writer& w, const Oscillator& v);

}  // namespace quorvexia::engine::clip
