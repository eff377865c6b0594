// Which sound cards can drive a laser and how: device names normalised for
// comparison, the enumeration of output devices into records, the
// candidates (at least 5 channels, not a display's speakers) with their
// duplicate indexes, and the choice of channels, rate and sample format.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dac/audio/host.hpp"
#include "dac/device/error.hpp"

namespace quorvexia::dac::avb {

inline constexpr std::uint16_t kMinChannels = 5;
inline constexpr std::string_view kExcludedName = "studio display speakers";

// One output: its name as the host reports it and its rank among the
// qualifying outputs of the same normalised name.
struct AvbSelector {
  std::string name;
  std::uint16_t duplicate_index = 0;
  friend bool operator==(const AvbSelector&, const AvbSelector&) = default;
};

struct DeviceRecord {
  std::string name;
  std::vector<audio::OutputConfigRange> config_ranges;
  std::optional<std::uint16_t> default_channels;
  std::optional<std::uint32_t> default_sample_rate;
  std::unique_ptr<audio::OutputDevice> device;  // kept only for the wanted name
};

struct DeviceCandidate {
  DeviceRecord record;
  std::uint16_t duplicate_index = 0;
};

// Runs of white space become one space, the ends are trimmed and ASCII
// letters lower-cased.
std::string normalize_device_name(std::string_view name);

// The host's output devices as records, in host order; devices whose
// normalised name is `wanted` keep their handle. Call with a HostSession held.
Result<std::vector<DeviceRecord>> enumerate_device_records(audio::AudioHost& host,
                                                           const std::optional<std::string>& wanted);

// The records that qualify, sorted by normalised then raw name (stably),
// each with its duplicate index.
std::vector<DeviceCandidate> collect_candidates_from_records(std::vector<DeviceRecord> records);

// The fewest channels (at least 5) that carry the preferred rate, else the
// fewest channels at their range's highest rate; none without a range of
// at least 5 channels.
std::optional<std::pair<std::uint16_t, std::uint32_t>> choose_stream_config(
    const std::vector<audio::OutputConfigRange>& ranges, std::optional<std::uint32_t> preferred_rate);

// Among the ranges of exactly these channels that cover the rate: F32, else
// I16, else I32, else the first one's format (which cannot be played).
audio::SampleFormat choose_sample_format(const std::vector<audio::OutputConfigRange>& ranges,
                                         std::uint16_t channels, std::uint32_t rate);

}  // namespace quorvexia::dac::avb
