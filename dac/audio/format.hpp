// What an audio output can play: sample formats, the output configurations
// a device supports (OutputConfigRange) and the one a stream is opened with
// (StreamConfig).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvexia::dac::audio {

// Signed, unsigned and floating-point samples of the given width. Only I16,
// I32 and F32 can be played by the laser outputs.
enum class SampleFormat : std::uint8_t { I8, I16, I32, I64, U8, U16, U32, U64, F32, F64 };

inline constexpr SampleFormat kAllSampleFormats[] = {
    SampleFormat::I8,  SampleFormat::I16, SampleFormat::I32, SampleFormat::I64, SampleFormat::U8,
    SampleFormat::U16, SampleFormat::U32, SampleFormat::U64, SampleFormat::F32, SampleFormat::F64};

// "I8", "I16", ... "F64": how logs and errors print a format.
std::string_view sample_format_name(SampleFormat format);

struct OutputConfigRange {
  std::uint32_t min_sample_rate = 0;  // Hz
  std::uint32_t max_sample_rate = 0;  // Hz
  std::uint16_t channels = 0;
  SampleFormat sample_format = SampleFormat::F32;

  bool covers(std::uint32_t rate) const { return min_sample_rate <= rate && rate <= max_sample_rate; }
  friend bool operator==(const OutputConfigRange&, const OutputConfigRange&) = default;
};

// "8ch 44100-96000Hz"
std::string describe(const OutputConfigRange& range);

// A device's own preferred output: channel count and sample rate.
struct DefaultOutputConfig {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  friend bool operator==(const DefaultOutputConfig&, const DefaultOutputConfig&) = default;
};

// The configuration a stream is opened with: interleaved frames of
// `channels` samples at `sample_rate`.
struct StreamConfig {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  SampleFormat sample_format = SampleFormat::F32;
  friend bool operator==(const StreamConfig&, const StreamConfig&) = default;
};

}  // namespace quorvexia::dac::audio
