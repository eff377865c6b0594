// Parameter records of the kinds that read the outside world: audio, DMX,
// OSC and MIDI input, tempo, laser index and timecode.
#pragma once

#include "engine/clip/modulation/modulation_params.hpp"
#include "engine/graph/controller_params.hpp"
#include "engine/graph/kinds/kind_record.hpp"

namespace quorvexia::engine::graph::kinds {

struct AudioInput {
  static constexpr std::string_view kName = "AudioInput";
  static const KindInfo kInfo;
  clip::AudioParams params;
  friend bool operator==(const AudioInput&, const AudioInput&) = default;
};

struct DmxInput {
  static constexpr std::string_view kName = "DmxInput";
  static const KindInfo kInfo;
  DmxInputParams params;
  friend bool operator==(const DmxInput&, const DmxInput&) = default;
};

struct OscInput {
  static constexpr std::string_view kName = "OscInput";
  static const KindInfo kInfo;
  OscInputParams params;
  friend bool operator==(const OscInput&, const OscInput&) = default;
};

struct MidiInput {
  static constexpr std::string_view kName = "MidiInput";
  static const KindInfo kInfo;
  MidiInputParams params;
  friend bool operator==(const MidiInput&, const MidiInput&) = default;
};

QV_UNIT_KIND(Bpm);
QV_UNIT_KIND(LaserIndex);
QV_UNIT_KIND(Timecode);

}  // namespace quorvexia::engine::graph::kinds
