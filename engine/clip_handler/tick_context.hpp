// The shared inputs of one show tick, built once per tick by the pipeline
// and passed by reference to every clip and layer handler.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/graph/eval/eval_sources.hpp"

namespace quorvexia::engine::clip_handler {

// Audio data and spectra the audio input pool publishes for this tick, by
// audio key (audio_key in eval_sources.hpp).
using AudioTable = std::unordered_map<std::uint64_t, graph::ModulatorAudioData, graph::FastIdHash>;
using SpectrumTable = std::unordered_map<std::uint64_t, graph::Spectrum, graph::FastIdHash>;

struct TickContext {
  std::shared_ptr<const AudioTable> audio = std::make_shared<const AudioTable>();
  std::shared_ptr<const SpectrumTable> spectra = std::make_shared<const SpectrumTable>();
  double beats = 0.0;  // beat position as the pipeline sets it for this clip
  double time = 0.0;   // seconds from the pipeline's start instant, monotonic
  float bpm = 120.0f;
  float speed_multiplier = 1.0f;  // 0 to 8
  float tick_rate = 0.0f;         // show ticks per second
  float timecode_seconds = 0.0f;
  float timecode_position = 0.0f;  // 0..1 over the timecode's longest position
};

}  // namespace quorvexia::engine::clip_handler
