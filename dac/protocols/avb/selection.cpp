#include "dac/protocols/avb/selection.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/json/error.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac::avb {

namespace {

const engine::log::Logger& selection_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::avb::selection");
  return l;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

template <class T>
std::string optional_text(const std::optional<T>& v) {
  return v ? fmt::format("Some({})", *v) : std::string("None");
}

}  // namespace

std::string normalize_device_name(std::string_view name) {
  std::string out;
  bool pending_space = false;
  for (char c : name) {
    if (is_space(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

Result<std::vector<DeviceRecord>> enumerate_device_records(audio::AudioHost& host,
                                                           const std::optional<std::string>& wanted) {
  auto devices = host.output_devices();
  if (!devices) return fail(Error::backend(devices.error()));
  std::vector<DeviceRecord> records;
  for (auto& device : *devices) {
    auto name = device->name();
    if (!name) {
      selection_logger().debug("AVB: skipping audio output with unreadable name");
      continue;
    }
    DeviceRecord record;
    record.name = *name;
    record.config_ranges = device->output_config_ranges();
    if (const auto defaults = device->default_output_config()) {
      record.default_channels = defaults->channels;
      record.default_sample_rate = defaults->sample_rate;
    }
    if (selection_logger().enabled(engine::log::Level::Debug)) {
      std::vector<std::string> ranges;
      for (const auto& r : record.config_ranges) ranges.push_back(audio::describe(r));
      selection_logger().debug(
          "AVB: found audio output {} — config ranges: [{}], default channels: {}, default sample rate: {}",
          engine::json::quote_debug(record.name), fmt::join(ranges, ", "),
          optional_text(record.default_channels), optional_text(record.default_sample_rate));
    }
    if (wanted && normalize_device_name(record.name) == *wanted) record.device = std::move(device);
    records.push_back(std::move(record));
  }
  selection_logger().debug("AVB: enumerated {} audio output(s) total", records.size());
  return records;
}

std::vector<DeviceCandidate> collect_candidates_from_records(std::vector<DeviceRecord> records) {
  struct Keyed {
    std::string normalized;
    DeviceCandidate candidate;
  };
  std::vector<Keyed> kept;
  for (auto& record : records) {
    std::string normalized = normalize_device_name(record.name);
    if (normalized == kExcludedName) {
      selection_logger().debug("AVB: skipping {} — blacklisted (not a laser DAC)",
                               engine::json::quote_debug(record.name));
      continue;
    }
    const bool wide_range =
        std::any_of(record.config_ranges.begin(), record.config_ranges.end(),
                    [](const audio::OutputConfigRange& r) { return r.channels >= kMinChannels; });
    const bool wide_default = record.default_channels && *record.default_channels >= kMinChannels;
    if (!wide_range && !wide_default) {
      selection_logger().debug("AVB: skipping {} — insufficient channels (need >= {})",
                               engine::json::quote_debug(record.name), kMinChannels);
      continue;
    }
    kept.push_back({std::move(normalized), DeviceCandidate{std::move(record), 0}});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Keyed& a, const Keyed& b) {
    if (a.normalized != b.normalized) return a.normalized < b.normalized;
    return a.candidate.record.name < b.candidate.record.name;
  });
  std::vector<DeviceCandidate> out;
  out.reserve(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    std::uint16_t index = 0;
    if (i > 0 && kept[i].normalized == kept[i - 1].normalized) {
      const std::uint16_t before = out.back().duplicate_index;
      index = before == 65535 ? before : static_cast<std::uint16_t>(before + 1);
    }
    kept[i].candidate.duplicate_index = index;
    out.push_back(std::move(kept[i].candidate));
  }
  return out;
}

std::optional<std::pair<std::uint16_t, std::uint32_t>> choose_stream_config(
    const std::vector<audio::OutputConfigRange>& ranges, std::optional<std::uint32_t> preferred_rate) {
  const audio::OutputConfigRange* fewest = nullptr;
  const audio::OutputConfigRange* fewest_preferred = nullptr;
  for (const auto& r : ranges) {
    if (r.channels < kMinChannels) continue;
    if (!fewest || r.channels < fewest->channels) fewest = &r;
    if (preferred_rate && r.covers(*preferred_rate) &&
        (!fewest_preferred || r.channels < fewest_preferred->channels)) {
      fewest_preferred = &r;
    }
  }
  if (fewest_preferred) return std::pair{fewest_preferred->channels, *preferred_rate};
  if (fewest) return std::pair{fewest->channels, fewest->max_sample_rate};
  return std::nullopt;
}

audio::SampleFormat choose_sample_format(const std::vector<audio::OutputConfigRange>& ranges,
                                         std::uint16_t channels, std::uint32_t rate) {
  const audio::OutputConfigRange* first = nullptr;
  for (audio::SampleFormat wanted :
       {audio::SampleFormat::F32, audio::SampleFormat::I16, audio::SampleFormat::I32}) {
    for (const auto& r : ranges) {
      if (r.channels != channels || !r.covers(rate)) continue;
      if (!first) first = &r;
      if (r.sample_format == wanted) return wanted;
    }
  }
  return first ? first->sample_format : audio::SampleFormat::F32;
}

}  // namespace quorvexia::dac::avb
