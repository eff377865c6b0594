#include "dac/protocols/avb/engine.hpp"

#include <fmt/format.h>

#include "dac/protocols/avb/error.hpp"
#include "engine/json/error.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac::avb {

namespace {

const engine::log::Logger& engine_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::avb::engine");
  return l;
}

bool playable(audio::SampleFormat f) {
  return f == audio::SampleFormat::I16 || f == audio::SampleFormat::I32 || f == audio::SampleFormat::F32;
}

Result<std::vector<DeviceCandidate>> candidates(audio::AudioHost& host,
                                                const std::optional<std::string>& wanted) {
  auto records = enumerate_device_records(host, wanted);
  if (!records) return fail(records.error());
  return collect_candidates_from_records(std::move(*records));
}

}  // namespace

Result<audio::AudioStream> start_output(audio::OutputDevice& device, const audio::StreamConfig& config,
                                        std::shared_ptr<RuntimeState> state) {
  if (!playable(config.sample_format)) return fail(unsupported_output_config());
  audio::StreamCallbacks callbacks;
  callbacks.data = [state, channels = config.channels](audio::OutputBuffer buffer) {
    fill_output_frames(*state, channels, buffer);
  };
  callbacks.error = [state](const audio::StreamError& e) {
    engine_logger().error("AVB output stream error: {}", e.text);
    if (e.device_gone) state->stream_failed.store(true);
  };
  auto stream = device.build_output_stream(config, std::move(callbacks));
  if (!stream) return fail(Error::backend(stream.error()));
  if (auto played = (*stream)->play(); !played) return fail(Error::backend(played.error()));
  return audio::AudioStream(std::move(*stream));
}

Result<std::vector<AvbSelector>> AlsaAudioEngine::discover() {
  auto session = access_->session();
  if (!session) return fail(session.error());
  auto found = candidates(access_->host(), std::nullopt);
  if (!found) return fail(found.error());
  std::vector<AvbSelector> selectors;
  for (const auto& c : *found) selectors.push_back({c.record.name, c.duplicate_index});
  return selectors;
}

Result<ResolvedStreamConfig> AlsaAudioEngine::resolve_stream_config(const AvbSelector& selector) {
  auto session = access_->session();
  if (!session) return fail(session.error());
  const std::string wanted = normalize_device_name(selector.name);
  auto found = candidates(access_->host(), wanted);
  if (!found) return fail(found.error());
  std::uint64_t same_named = 0;
  const DeviceCandidate* match = nullptr;
  for (const auto& c : *found) {
    if (normalize_device_name(c.record.name) == wanted) ++same_named;
    if (!match && c.record.name == selector.name && c.duplicate_index == selector.duplicate_index) match = &c;
  }
  if (!match) return fail(device_not_found(selector.name, selector.duplicate_index));
  const auto chosen = choose_stream_config(match->record.config_ranges, match->record.default_sample_rate);
  if (!chosen) {
    engine_logger().error("AVB: no compatible output config for {} — need >= {} channels",
                          engine::json::quote_debug(selector.name), kMinChannels);
    return fail(unsupported_output_config());
  }
  const auto [channels, rate] = *chosen;
  engine_logger().debug("AVB: selected {} channels at {}Hz for {}", channels, rate,
                        engine::json::quote_debug(selector.name));
  return ResolvedStreamConfig{
      same_named, {rate, channels, choose_sample_format(match->record.config_ranges, channels, rate)}};
}

Result<audio::AudioStream> AlsaAudioEngine::open_stream(const AvbSelector& selector,
                                                        const audio::StreamConfig& config,
                                                        std::shared_ptr<RuntimeState> state) {
  auto session = access_->session();
  if (!session) return fail(session.error());
  engine_logger().debug("AVB: selecting device {} (duplicate_index={})",
                        engine::json::quote_debug(selector.name), selector.duplicate_index);
  auto found = candidates(access_->host(), normalize_device_name(selector.name));
  if (!found) return fail(found.error());
  engine_logger().debug("AVB: {} candidate(s) available for selection", found->size());
  for (auto& c : *found) {
    if (c.record.name == selector.name && c.duplicate_index == selector.duplicate_index && c.record.device) {
      auto stream = start_output(*c.record.device, config, std::move(state));
      if (!stream) return fail(stream.error());
      return audio::AudioStream(std::make_unique<audio::SerializedStream>(access_, std::move(*stream)));
    }
  }
  engine_logger().warn("AVB: device {} (index {}) not found among candidates",
                       engine::json::quote_debug(selector.name), selector.duplicate_index);
  return fail(device_not_found(selector.name, selector.duplicate_index));
}

}  // namespace quorvexia::dac::avb
