// Settings records of the audio, envelope and noise modulators (the first two
// also held by the AudioInput and Envelope node kinds) and the remap curve of
// routings and Remap nodes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/clip/sequencer/sequencer_params.hpp"
#include "engine/json/error.hpp"

namespace quorvexia::engine::clip {

// What an audio modulator derives from the audio input.
enum class AudioOutputMode : std::uint8_t { Loudness = 0, Spectrum = 1, Waveform = 2 };
inline constexpr std::array<std::string_view, 3> kAudioOutputModeNames = {"Loudness", "Spectrum", "Waveform"};

struct AudioParams {
  AudioOutputMode mode = AudioOutputMode::Loudness;
  std::uint64_t channel = 0;  // input channel read by Waveform mode
  float gain = 1.0f;
  float fall = 0.1f;  // decay time in seconds (Loudness, Spectrum)
  float freq_low = 20.0f;
  float freq_high = 20000.0f;
  float waveform_window_ms = 20.0f;

  friend bool operator==(const AudioParams&, const AudioParams&) = default;
};

// The five keyframes of a new envelope, as a fresh list.
KeyframeList default_envelope_keyframes();

// Default construction gives the default envelope: 1 second, five keyframes.
struct EnvelopeParams {
  float duration = 1.0f;  // seconds
  KeyframeList keyframes = default_envelope_keyframes();

  friend bool operator==(const EnvelopeParams&, const EnvelopeParams&) = default;
};

// A transfer curve: input position (phases) to output (values). Default
// construction gives the identity curve (0,0)-(1,1).
KeyframeList identity_remap_keyframes();

struct RemapCurve {
  KeyframeList keyframes = identity_remap_keyframes();

  // At least one keyframe, every phase and value finite and within 0..1, and
  // phases never decreasing. Reading never applies it.
  bool is_valid() const;

  friend bool operator==(const RemapCurve&, const RemapCurve&) = default;
};

struct NoiseParams {
  float detail = 0.5f;  // spatial frequency: higher is finer variation across the frame
  float speed = 0.5f;   // how fast the noise changes over time
  float level = 1.0f;   // amplitude multiplier
  std::uint32_t seed = 0;
  bool sync_across_lasers = false;  // true: every laser shows the same noise

  friend bool operator==(const NoiseParams&, const NoiseParams&) = default;
};

// Diagnostic texts: the type name and each field in declaration order,
// "NoiseParams { detail: 0.5, speed: 0.5, level: 1.0, seed: 0, sync_across_lasers: false }";
// an output mode is its name.
std::string to_string(AudioOutputMode v);
std::string to_string(const AudioParams& v);
std::string to_string(const EnvelopeParams& v);
std::string to_string(const NoiseParams& v);
std::string to_string(const RemapCurve& v);

// JSON: objects with every key, in declaration order; reading also takes
// the positional array form. Required on reading: "gain", "fall",
// "freq_low", "freq_high" of audio settings; both envelope keys; "detail",
// "speed", "level", "seed" of noise settings; a curve's "keyframes".
json::Status read_json(json::Reader& r, json::Node v, AudioOutputMode& out);
json::Status read_json(json::Reader& r, json::Node v, AudioParams& out);
json::Status read_json(json::Reader& r, json::Node v, EnvelopeParams& out);
json::Status read_json(json::Reader& r, json::Node v, NoiseParams& out);
json::Status read_json(json::Reader& r, json::Node v, RemapCurve& out);
void write_json(json::Writer& w, AudioOutputMode v);
void write_json(json::Writer& w, const AudioParams& v);
void write_json(json::Writer& w, const EnvelopeParams& v);
void write_json(json::Writer& w, const NoiseParams& v);
void write_json(json::Writer& w, const RemapCurve& v);

}  // namespace quorvexia::engine::clip
