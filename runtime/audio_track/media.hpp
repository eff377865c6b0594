// Decoded audio of the timeline's audio clips: the samples, the waveform the
// timeline draws, the decoder that reads files and what a decode job sends
// back to the show thread.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "engine/show/audio_track.hpp"

namespace quorvexia::runtime {

struct DecodedAudio {
  std::vector<float> samples;  // interleaved
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;

  std::uint64_t frames_per_channel() const { return channels == 0 ? 0 : samples.size() / channels; }
};

// Peak magnitudes of consecutive blocks of the mixed-down signal.
struct WaveformData {
  std::vector<float> peaks;
  std::uint32_t frames_per_peak = 0;
};

inline constexpr std::uint32_t kWaveformFramesPerPeak = 512;
WaveformData compute_waveform(const DecodedAudio& audio);

// The length of decoded audio in timeline frames at `fps`: truncated, 0 for
// nothing or a NaN, the largest count when too long.
std::uint64_t source_total_frames(const DecodedAudio& audio, double fps);

// Reads an audio file into samples, or an error text.
class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;
  virtual std::expected<DecodedAudio, std::string> decode(const std::string& path) = 0;
};

// What a decode job sends back: the clip with its source length, sample rate
// and channels filled in, the samples, the waveform and the audio-track
// generation the job was started with.
struct AudioDecodeResult {
  engine::AudioClip clip;
  std::shared_ptr<const DecodedAudio> audio;
  std::shared_ptr<const WaveformData> waveform;
  std::uint64_t generation = 0;
};

}  // namespace quorvexia::runtime
