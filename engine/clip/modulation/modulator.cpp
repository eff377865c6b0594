#include "engine/clip/modulation/modulator.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

Modulator Modulator::of_kind(ModulatorType mode, std::uint64_t id) {
  Modulator m;
  m.id = id;
  m.mode = mode;
  return m;
}

namespace {

using json::field;

// A settings record of the stored form: null is the same as absent and
// leaves the record at its default.
template <class T>
json::Status read_present(json::Reader& r, json::Node v, T& out) {
  if (v.is_null()) return {};
  return read_json(r, v, out);
}

// The stored form reads straight into the modulator; `read_record` starts
// from a default modulator, so absent records keep their defaults.
const auto kStoredModulatorRecord = json::record<Modulator>(
    "StoredModulator",                           //
    field("id", &Modulator::id).required(),      //
    field("mode", &Modulator::mode).required(),  //
    field("oscillator", &Modulator::oscillator).read_with(&read_present<Oscillator>),
    field("audio_params", &Modulator::audio_params).read_with(&read_present<AudioParams>),
    field("envelope_params", &Modulator::envelope_params).read_with(&read_present<EnvelopeParams>),
    field("sequencer_params", &Modulator::sequencer_params).read_with(&read_present<SequencerParams>),
    field("noise_params", &Modulator::noise_params).read_with(&read_present<NoiseParams>));

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, Modulator& out) {
  return json::read_record(r, v, out, kStoredModulatorRecord);
}

// Only the record of the modulator's own kind is stored, after "id" and
// "mode", under the key the stored form gives it.
void write_json(json::Writer& w, const Modulator& v) {
  const auto& keys = kStoredModulatorRecord.keys;
  w.begin_object();
  w.key(keys[0]);
  json::write_json(w, v.id);
  w.key(keys[1]);
  write_json(w, v.mode);
  switch (v.mode) {
    case ModulatorType::Oscillator:
      w.key(keys[2]);
      write_json(w, v.oscillator);
      break;
    case ModulatorType::Audio:
      w.key(keys[3]);
      write_json(w, v.audio_params);
      break;
    case ModulatorType::Envelope:
      w.key(keys[4]);
      write_json(w, v.envelope_params);
      break;
    case ModulatorType::Sequencer:
      w.key(keys[5]);
      write_json(w, v.sequencer_params);
      break;
    case ModulatorType::Noise:
      w.key(keys[6]);
      write_json(w, v.noise_params);
      break;
  }
  w.end_object();
}

}  // namespace quorvexia::engine::clip
