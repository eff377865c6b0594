// One pass through the real ALSA library: a configuration that declares
// only a null playback device (no sound card needed) is listed, probed,
// and a stream on it is started, fed and stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "dac/audio/alsa.hpp"

namespace quorvexia::dac::audio {
namespace audio_alsa_test {

TEST(AudioAlsa, NullDeviceIsListedProbedStartedAndStopped) {
  // Read before ALSA's configuration is first loaded in this process.
  ASSERT_EQ(setenv("ALSA_CONFIG_PATH", QUORVEXIA_DAC_TEST_DATA "/alsa_null.conf", 1), 0);
  auto devices = alsa_host()->output_devices();
  ASSERT_TRUE(devices.has_value()) << devices.error();
  OutputDevice* null_device = nullptr;
  for (auto& d : *devices) {
    if (d->name() == "quorvexia_test_null") null_device = d.get();
  }
  ASSERT_NE(null_device, nullptr);

  const auto ranges = null_device->output_config_ranges();
  ASSERT_FALSE(ranges.empty());
  const auto has = [&](std::uint16_t channels, SampleFormat f) {
    return std::any_of(ranges.begin(), ranges.end(), [&](const OutputConfigRange& r) {
      return r.channels == channels && r.sample_format == f && r.covers(48000);
    });
  };
  EXPECT_TRUE(has(2, SampleFormat::I16));
  EXPECT_TRUE(has(6, SampleFormat::F32));
  const auto defaults = null_device->default_output_config();
  ASSERT_TRUE(defaults.has_value());
  EXPECT_EQ(defaults->channels, 2);
  EXPECT_EQ(defaults->sample_rate, 48000u);

  for (SampleFormat format : {SampleFormat::F32, SampleFormat::I16}) {
    std::atomic<int> buffers{0};
    std::atomic<bool> whole_frames{true};
    StreamCallbacks callbacks;
    callbacks.data = [&](OutputBuffer buffer) {
      std::visit([&](auto span) { whole_frames = whole_frames && span.size() % 6 == 0 && !span.empty(); },
                 buffer);
      ++buffers;
    };
    callbacks.error = [](const StreamError&) {};
    auto stream = null_device->build_output_stream({48000, 6, format}, std::move(callbacks));
    ASSERT_TRUE(stream.has_value()) << stream.error();
    ASSERT_TRUE((*stream)->play().has_value());
    while (buffers.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stream->reset();  // stops and closes
    const int after = buffers.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(buffers.load(), after);
    EXPECT_TRUE(whole_frames.load());
  }

  auto refused = null_device->build_output_stream({48000, 2, SampleFormat::U16}, {});
  ASSERT_FALSE(refused.has_value());
}

}  // namespace audio_alsa_test
}  // namespace quorvexia::dac::audio
