// JSON records of the signal kinds: generators, steps, live inputs and mappings.
#include "engine/graph/kind_json.hpp"

namespace quorvexia::engine::graph::kind_json {

static const auto& record_of(Tag<kinds::Oscillator>) {
  static const auto rec = json::record<kinds::Oscillator>(
      "Oscillator", json::field("waveform", &kinds::Oscillator::waveform).required());
  return rec;
}

static const auto& record_of(Tag<kinds::Envelope>) {
  static const auto rec = json::record<kinds::Envelope>(
      "Envelope", json::field("params", &kinds::Envelope::params), width_field<kinds::Envelope>());
  return rec;
}

static const auto& record_of(Tag<kinds::Sequencer>) {
  static const auto rec = json::record<kinds::Sequencer>(
      "Sequencer", json::field("params", &kinds::Sequencer::params), width_field<kinds::Sequencer>());
  return rec;
}

static const auto& record_of(Tag<kinds::Random>) {
  static const auto rec =
      json::record<kinds::Random>("Random", json::field("params", &kinds::Random::params));
  return rec;
}

static const auto& record_of(Tag<kinds::Counter>) {
  static const auto rec =
      json::record<kinds::Counter>("Counter", json::field("count_on", &kinds::Counter::count_on),
                                   json::field("limit", &kinds::Counter::limit));
  return rec;
}

static const auto& record_of(Tag<kinds::AudioInput>) {
  static const auto rec =
      json::record<kinds::AudioInput>("AudioInput", json::field("params", &kinds::AudioInput::params));
  return rec;
}

static const auto& record_of(Tag<kinds::DmxInput>) {
  static const auto rec =
      json::record<kinds::DmxInput>("DmxInput", json::field("params", &kinds::DmxInput::params));
  return rec;
}

static const auto& record_of(Tag<kinds::OscInput>) {
  static const auto rec =
      json::record<kinds::OscInput>("OscInput", json::field("params", &kinds::OscInput::params));
  return rec;
}

static const auto& record_of(Tag<kinds::MidiInput>) {
  static const auto rec =
      json::record<kinds::MidiInput>("MidiInput", json::field("params", &kinds::MidiInput::params));
  return rec;
}

static const auto& record_of(Tag<kinds::Phasor>) {
  static const auto rec = json::record<kinds::Phasor>("Phasor",                                           //
                                                      json::field("bpm_sync", &kinds::Phasor::bpm_sync),  //
                                                      sync_rate_field<kinds::Phasor>(),                   //
                                                      json::field("unbounded", &kinds::Phasor::unbounded));
  return rec;
}

static const auto& record_of(Tag<kinds::LaserChase>) {
  static const auto rec = json::record<kinds::LaserChase>(
      "LaserChase", json::field("direction", &kinds::LaserChase::direction),
      json::field("bpm_sync", &kinds::LaserChase::bpm_sync), sync_rate_field<kinds::LaserChase>());
  return rec;
}

static const auto& record_of(Tag<kinds::Noise>) {
  static const auto rec = json::record<kinds::Noise>(
      "Noise", json::field("sync_across_lasers", &kinds::Noise::sync_across_lasers));
  return rec;
}

static const auto& record_of(Tag<kinds::MapRange>) {
  static const auto rec =
      json::record<kinds::MapRange>("MapRange", json::field("limit", &kinds::MapRange::limit));
  return rec;
}

static const auto& record_of(Tag<kinds::Remap>) {
  static const auto rec = json::record<kinds::Remap>("Remap",                                         //
                                                     json::field("curve", &kinds::Remap::curve),      //
                                                     json::field("bipolar", &kinds::Remap::bipolar),  //
                                                     width_field<kinds::Remap>());
  return rec;
}

void add_signal_forms(FormTable table) {
  add_forms<kinds::Oscillator, kinds::Envelope, kinds::Sequencer, kinds::Random, kinds::Counter,
            kinds::AudioInput, kinds::DmxInput, kinds::OscInput, kinds::MidiInput, kinds::Phasor,
            kinds::LaserChase, kinds::Noise, kinds::MapRange, kinds::Remap>(table);
}

}  // namespace quorvexia::engine::graph::kind_json
