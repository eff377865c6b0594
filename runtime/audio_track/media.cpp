// Waveforms and source lengths of decoded audio.
#include "runtime/audio_track/media.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvexia::runtime {

WaveformData compute_waveform(const DecodedAudio& audio) {
  WaveformData w;
  w.frames_per_peak = kWaveformFramesPerPeak;
  const std::uint64_t frames = audio.frames_per_channel();
  w.peaks.reserve(static_cast<std::size_t>((frames + kWaveformFramesPerPeak - 1) / kWaveformFramesPerPeak));
  for (std::uint64_t start = 0; start < frames; start += kWaveformFramesPerPeak) {
    const std::uint64_t end = std::min<std::uint64_t>(frames, start + kWaveformFramesPerPeak);
    float peak = 0.0f;
    for (std::uint64_t f = start; f < end; ++f) {
      float sum = 0.0f;
      for (std::uint16_t c = 0; c < audio.channels; ++c) sum += audio.samples[f * audio.channels + c];
      peak = std::max(peak, std::fabs(sum / audio.channels));
    }
    w.peaks.push_back(peak);
  }
  return w;
}

std::uint64_t source_total_frames(const DecodedAudio& audio, double fps) {
  if (audio.sample_rate == 0) return 0;
  const double seconds = static_cast<double>(audio.frames_per_channel()) / audio.sample_rate;
  const double frames = seconds * fps;
  if (!(frames > 0.0)) return 0;
  if (frames >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(frames);
}

}  // namespace quorvexia::runtime
