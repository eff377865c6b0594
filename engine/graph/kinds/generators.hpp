// Parameter records of the signal generators: Oscillator, Phasor, Noise.
#pragma once

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/modulation/modulation_params.hpp"
#include "engine/graph/kinds/kind_record.hpp"

namespace quorvexia::engine::graph::kinds {

struct Oscillator {
  static constexpr std::string_view kName = "Oscillator";
  static const KindInfo kInfo;
  clip::WaveformType waveform = clip::WaveformType::Sine;  // required when read
  friend bool operator==(const Oscillator&, const Oscillator&) = default;
};

struct Phasor {
  static constexpr std::string_view kName = "Phasor";
  static const KindInfo kInfo;
  bool bpm_sync = false;
  clip::SyncRate bpm_sync_rate = clip::SyncRate::Bpm;
  bool unbounded = false;
  friend bool operator==(const Phasor&, const Phasor&) = default;
};

struct Noise {
  static constexpr std::string_view kName = "Noise";
  static const KindInfo kInfo;
  bool sync_across_lasers = false;
  friend bool operator==(const Noise&, const Noise&) = default;
};

}  // namespace quorvexia::engine::graph::kinds
