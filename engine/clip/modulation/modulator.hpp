// One modulator of a clip: an oscillator, an audio follower, an envelope, a
// step sequencer or a noise generator. It always holds the settings of all
// five kinds; its kind says which one drives it and is the only one stored.
#pragma once

#include <cstdint>

#include "engine/clip/modulation/modulation_params.hpp"
#include "engine/clip/modulation/parameter.hpp"
#include "engine/clip/oscillator.hpp"
#include "engine/clip/sequencer/sequencer_params.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

struct Modulator {
  std::uint64_t id = 0;  // unique within its clip; routings name it
  ModulatorType mode = ModulatorType::Oscillator;
  Oscillator oscillator;
  AudioParams audio_params;
  EnvelopeParams envelope_params;
  SequencerParams sequencer_params;
  NoiseParams noise_params;

  // A modulator of that kind with that id and every record at its default.
  static Modulator of_kind(ModulatorType mode, std::uint64_t id);
  static Modulator new_oscillator(std::uint64_t id) { return of_kind(ModulatorType::Oscillator, id); }
  static Modulator new_audio(std::uint64_t id) { return of_kind(ModulatorType::Audio, id); }
  static Modulator new_envelope(std::uint64_t id) { return of_kind(ModulatorType::Envelope, id); }
  static Modulator new_sequencer(std::uint64_t id) { return of_kind(ModulatorType::Sequencer, id); }
  static Modulator new_noise(std::uint64_t id) { return of_kind(ModulatorType::Noise, id); }

  // Every field counts, the records of the other kinds included; floats
  // compare as floats (a NaN anywhere makes a modulator unequal to its copy).
  friend bool operator==(const Modulator&, const Modulator&) = default;
};

// JSON, the stored modulator: {"id", "mode", and the record of its kind
// under "oscillator", "audio_params", "envelope_params", "sequencer_params"
// or "noise_params"}. Reading takes any of the five records (null or absent:
// the default) and keeps them all, the positional array of the seven fields
// too; "id" and "mode" are required. Errors name the record "StoredModulator".
json::Status read_json(json::Reader& r, json::Node v, Modulator& out);
void write_json(json::Writer& w, const Modulator& v);

}  // namespace quorvexia::engine::clip
