// The sound-card outputs on their real-time paths: the data callbacks and
// a steady stream of writes allocate nothing once warmed up.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dac/protocols/avb/backend.hpp"
#include "dac/protocols/oscilloscope/backend.hpp"
#include "support/fake_audio.hpp"
#include "testing/alloc_counter.hpp"

namespace quorvexia::dac {
namespace audio_realtime_test {

using quorvexia::heap::allocation_count;

TEST(AudioRealtime, DataCallbacksAllocateNothing) {
  avb::RuntimeState avb_state(48000, true);
  oscilloscope::RuntimeState scope_state(48000);
  scope_state.muted = false;
  std::vector<float> f32(1024 * 8);
  std::vector<std::int16_t> i16(1024 * 8);
  std::vector<std::int32_t> i32(1024 * 8);
  const std::size_t before = allocation_count();
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 600; ++i) avb_state.queue.push({0.1f, 0.2f, 1, 1, 1, 1});
    for (int i = 0; i < 600; ++i) scope_state.queue.push({0.1f, 0.2f});
    avb::fill_output_frames(avb_state, 8, std::span(f32));
    avb::fill_output_frames(avb_state, 6, std::span(i16).first(1024 * 6));
    avb::fill_output_frames(avb_state, 5, std::span(i32).first(256 * 5));
    oscilloscope::fill_scope_frames(scope_state, std::span(f32).first(2048));
    oscilloscope::fill_scope_frames(scope_state, std::span(i16).first(512));
  }
  EXPECT_EQ(allocation_count(), before);
}

TEST(AudioRealtime, SteadyWritesAllocateNothing) {
  auto script = std::make_shared<testing::FakeAudioScript>();
  script->devices = {{"Card", {{44100, 48000, 6, audio::SampleFormat::F32}, {44100, 48000, 2}}, {}, {}, {}}};
  auto access = std::make_shared<audio::HostAccess>(std::make_shared<testing::FakeAudioHost>(script));
  avb::AvbBackend avb_backend({"Card", 0}, 1, std::make_shared<avb::AlsaAudioEngine>(access));
  oscilloscope::OscilloscopeBackend scope(
      "Card", 48000,
      std::make_shared<oscilloscope::AlsaAudioEngine>(std::make_shared<testing::FakeAudioHost>(script)));
  ASSERT_TRUE(avb_backend.connect().has_value());
  ASSERT_TRUE(scope.connect().has_value());
  const std::vector<LaserPoint> chunk(500, LaserPoint{0.3f, -0.3f, 65535, 0, 0, 65535});
  auto round = [&] {
    ASSERT_EQ(avb_backend.try_write_points(30000, chunk).value(), WriteOutcome::Written);
    ASSERT_EQ(scope.try_write_points(30000, chunk).value(), WriteOutcome::Written);
    avb_backend.runtime()->queue.drain();  // the card's part, done here
    scope.runtime()->queue.drain();
  };
  for (int i = 0; i < 3; ++i) round();  // warm: buffers and histories at their size
  const std::size_t before = allocation_count();
  for (int i = 0; i < 50; ++i) round();
  EXPECT_EQ(allocation_count(), before);
  (void)avb_backend.disconnect();
  (void)scope.disconnect();
}

}  // namespace audio_realtime_test
}  // namespace quorvexia::dac
