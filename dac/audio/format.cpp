#include "dac/audio/format.hpp"

#include <fmt/format.h>

namespace quorvexia::dac::audio {

std::string_view sample_format_name(SampleFormat format) {
  constexpr std::string_view kNames[] = {"I8", "I16", "I32", "I64", "U8", "U16", "U32", "U64", "F32", "F64"};
  return kNames[static_cast<std::size_t>(format)];
}

std::string describe(const OutputConfigRange& range) {
  return fmt::format("{}ch {}-{}Hz", range.channels, range.min_sample_rate, range.max_sample_rate);
}

}  // namespace quorvexia::dac::audio
