#include "dac/protocols/oscilloscope/engine.hpp"

#include <fmt/format.h>

#include "dac/audio/alsa.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac::oscilloscope {

namespace {

const engine::log::Logger& scope_engine_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::oscilloscope::engine");
  return l;
}

}  // namespace

Result<audio::AudioStream> AlsaAudioEngine::open_stream(const std::string& device_name,
                                                        std::uint32_t sample_rate,
                                                        std::shared_ptr<RuntimeState> state) {
  auto devices = host_->output_devices();
  if (!devices) return fail(Error::backend(fmt::format("Failed to enumerate devices: {}", devices.error())));
  audio::OutputDevice* device = nullptr;
  for (auto& d : *devices) {
    if (d->name() == device_name) {
      device = d.get();
      break;
    }
  }
  if (!device) return fail(Error::disconnected(fmt::format("Audio device '{}' not found", device_name)));
  const auto ranges = device->output_config_ranges();
  const audio::OutputConfigRange* stereo = nullptr;
  for (const auto& r : ranges) {
    if (r.channels == 2 && r.covers(sample_rate)) {
      stereo = &r;
      break;
    }
  }
  if (!stereo) {
    return fail(Error::invalid_config(
        fmt::format("Audio device doesn't support stereo output at {} Hz", sample_rate)));
  }
  if (stereo->sample_format != audio::SampleFormat::I16 &&
      stereo->sample_format != audio::SampleFormat::F32) {
    return fail(Error::invalid_config(fmt::format("Unsupported audio sample format: {}",
                                                  audio::sample_format_name(stereo->sample_format))));
  }
  audio::StreamCallbacks callbacks;
  callbacks.data = [state](audio::OutputBuffer buffer) { fill_scope_frames(*state, buffer); };
  callbacks.error = [state](const audio::StreamError& e) {
    scope_engine_logger().error("Oscilloscope stream error: {}", e.text);
    if (e.device_gone) state->running.store(false);
  };
  auto stream = device->build_output_stream({sample_rate, 2, stereo->sample_format}, std::move(callbacks));
  if (!stream) return fail(Error::backend(fmt::format("Failed to build audio stream: {}", stream.error())));
  if (auto played = (*stream)->play(); !played) {
    return fail(Error::backend(fmt::format("Failed to start audio stream: {}", played.error())));
  }
  return audio::AudioStream(std::move(*stream));
}

std::shared_ptr<AudioEngine> shared_alsa_scope_engine() {
  static const std::shared_ptr<AudioEngine> engine = std::make_shared<AlsaAudioEngine>(audio::alsa_host());
  return engine;
}

}  // namespace quorvexia::dac::oscilloscope
