// The oscilloscope output over the fake audio host: discovery, the output
// callback, connecting, writing and disconnecting.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "dac/protocols/oscilloscope/backend.hpp"
#include "dac/protocols/oscilloscope/discovery.hpp"
#include "support/fake_audio.hpp"
#include "support/fake_clock.hpp"

namespace quorvexia::dac::oscilloscope {
namespace oscilloscope_test {

using namespace std::chrono_literals;
using audio::OutputConfigRange;
using audio::SampleFormat;
using testing::FakeAudioDevice;
using testing::FakeAudioHost;
using testing::FakeAudioScript;
using testing::LogCapture;

constexpr auto kScopeBackendLog = "quorvexia_dac::protocols::oscilloscope::backend";
constexpr auto kScopeEngineLog = "quorvexia_dac::protocols::oscilloscope::engine";

FakeAudioDevice output(std::string name, std::uint16_t default_channels, std::uint32_t rate = 48000,
                       SampleFormat format = SampleFormat::F32) {
  return {std::move(name),
          {{8000, 192000, 2, format}},
          audio::DefaultOutputConfig{default_channels, rate},
          {},
          {}};
}

struct ScopeRig {
  std::shared_ptr<FakeAudioScript> script = std::make_shared<FakeAudioScript>();
  std::shared_ptr<FakeAudioHost> host = std::make_shared<FakeAudioHost>(script);
  std::shared_ptr<AlsaAudioEngine> engine = std::make_shared<AlsaAudioEngine>(host);
  explicit ScopeRig(std::vector<FakeAudioDevice> devices) { script->devices = std::move(devices); }
};

std::vector<LaserPoint> scope_points(std::size_t n, float x = 0.5f, float y = -0.25f) {
  return std::vector<LaserPoint>(n, LaserPoint{x, y, 0, 0, 0, 0});  // blanked: drawn all the same
}

TEST(OscilloscopeDiscovery, OffersStereoCapableOutputs) {
  ScopeRig rig({output("Mono", 1),
                output("Eight", 8, 44100),
                output("Slow", 2, 22050),
                output("%%%", 2),
                {std::nullopt, {{1, 96000, 2}}, audio::DefaultOutputConfig{2, 48000}, {}, {}},
                {"No default", {{1, 96000, 2}}, std::nullopt, {}, {}}});
  OscilloscopeDiscoverer discoverer(rig.host, rig.engine);
  auto found = discoverer.scan();
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].info.stable_id, "oscilloscope:eight");
  EXPECT_EQ(found[0].info.hardware_name, "Eight");
  EXPECT_EQ(found[0].caps, (DacCapabilities{4410, 1, 100000, OutputModel::NetworkFifo}));
  EXPECT_EQ(found[1].caps.max_points_per_chunk, 4096u);
  EXPECT_EQ(found[2].info.stable_id, "oscilloscope:");

  struct Foreign final : ConnectData {};
  EXPECT_EQ(
      discoverer.connect(std::make_unique<Foreign>()).error().message(),
      "invalid configuration: internal: connect data for Oscilloscope routed to wrong discoverer (registry "
      "invariant violation)");
  auto kind = discoverer.connect(std::move(found[0].connect_data));
  ASSERT_TRUE(kind.has_value());

  rig.script->list_error = "no hints";
  EXPECT_TRUE(discoverer.scan().empty());
}

TEST(OscilloscopeOutput, QueueSizesFollowTheRate) {
  const std::pair<std::uint32_t, std::size_t> cases[] = {
      {48000, 4800}, {44100, 4410}, {22050, 4096}, {96000, 9600}};
  for (const auto& [rate, frames] : cases) {
    EXPECT_EQ(RuntimeState(rate).queue.capacity(), frames) << rate;
    EXPECT_EQ(scope_caps(rate).max_points_per_chunk, frames) << rate;
  }
}

TEST(OscilloscopeOutput, CallbackFollowsGlidesAndHolds) {
  RuntimeState state(48000);
  state.muted = false;
  state.queue.push({0.5f, -0.25f});
  std::vector<float> out(6);
  fill_scope_frames(state, std::span(out));
  EXPECT_EQ(out, (std::vector<float>{0.5f, -0.25f, 0.5f, -0.25f, 0.5f, -0.25f}));  // holds when empty

  state.muted = true;
  state.queue.push({1, 1});
  std::vector<float> muted(2);
  fill_scope_frames(state, std::span(muted));
  EXPECT_NEAR(muted[0] / 0.5f, 0.99306f, 1e-5);
  EXPECT_NEAR(muted[1] / -0.25f, 0.99306f, 1e-5);
  EXPECT_EQ(state.queue.len(), 0u);  // popped and thrown away while muted
  std::vector<float> later(2 * 4800);
  fill_scope_frames(state, std::span(later));
  EXPECT_LT(std::abs(later[later.size() - 2]), 1e-6f);  // at the centre within 100 ms

  const std::pair<float, std::int16_t> i16[] = {
      {1.0f, 32767}, {-1.0f, -32767}, {-1.02f, -32768}, {0.5f, 16383}};
  for (const auto& [v, s] : i16) EXPECT_EQ(scope_i16(v), s) << v;
  RuntimeState ints(48000);
  ints.muted = false;
  ints.queue.push({-1.02f, 0.5f});
  std::vector<std::int16_t> samples(2);
  fill_scope_frames(ints, std::span(samples));
  EXPECT_EQ(samples, (std::vector<std::int16_t>{-32768, 16383}));
}

TEST(OscilloscopeBackend, ConnectWriteStopAndDisconnect) {
  ScopeRig rig({output("Scope", 2)});
  OscilloscopeBackend backend("Scope", 48000, rig.engine);
  EXPECT_EQ(backend.try_write_points(48000, scope_points(1)).error().message(),
            "disconnected: Not connected");
  EXPECT_TRUE(backend.disconnect().has_value());

  ASSERT_TRUE(backend.connect().has_value());
  EXPECT_TRUE(backend.is_connected());
  ASSERT_TRUE(backend.connect().has_value());  // connected: nothing new
  EXPECT_EQ(rig.script->stream_count(), 1u);
  auto stream = rig.script->last_stream();
  EXPECT_EQ(stream->config, (audio::StreamConfig{48000, 2, SampleFormat::F32}));
  auto& state = *backend.runtime();
  EXPECT_TRUE(state.muted.load());  // starts muted

  // Equal rates: one frame per point, clamped.
  ASSERT_EQ(backend.try_write_points(48000, scope_points(2, 1.5f, -0.5f)).value(), WriteOutcome::Written);
  EXPECT_EQ(state.queue.pop().value(), (XyPoint{1.0f, -0.5f}));
  EXPECT_EQ(backend.estimator()->estimated_fullness(Instant{}, 24000), 0u);  // 1 frame × 24000 ÷ 48000

  // No points: written, the resampler untouched even with a new rate.
  EXPECT_EQ(backend.try_write_points(30000, {}).value(), WriteOutcome::Written);
  EXPECT_EQ(backend.resampler().input_rate(), 48000u);
  // Rate 0 counts as 1 point per second.
  ASSERT_TRUE(backend.try_write_points(0, scope_points(1)).has_value());
  EXPECT_EQ(backend.resampler().input_rate(), 1u);

  // Full: would block, queue untouched, the rate change has reset the resampler.
  state.queue.drain();
  ASSERT_EQ(backend.try_write_points(48000, scope_points(4700)).value(), WriteOutcome::Written);
  EXPECT_EQ(backend.try_write_points(30000, scope_points(100)).value(), WriteOutcome::WouldBlock);
  EXPECT_EQ(state.queue.len(), 4700u);
  EXPECT_EQ(backend.resampler().input_rate(), 30000u);
  EXPECT_EQ(backend.resampler().samples_needed(1), 1u);

  ASSERT_TRUE(backend.set_shutter(true).has_value());
  EXPECT_FALSE(state.muted.load());
  ASSERT_TRUE(backend.stop().has_value());
  EXPECT_TRUE(state.muted.load());
  EXPECT_EQ(state.queue.len(), 4700u);  // stop keeps the queue

  auto kept = backend.runtime();
  ASSERT_TRUE(backend.disconnect().has_value());
  EXPECT_EQ(kept->queue.len(), 0u);  // disconnect empties it
  EXPECT_FALSE(kept->running.load());
  EXPECT_TRUE(stream->released.load());
  EXPECT_FALSE(backend.is_connected());
  EXPECT_TRUE(backend.disconnect().has_value());
}

TEST(OscilloscopeBackend, LostDeviceEndsRunning) {
  LogCapture log({kScopeEngineLog});
  ScopeRig rig({output("Scope", 2, 48000, SampleFormat::I16)});
  OscilloscopeBackend backend("Scope", 48000, rig.engine);
  ASSERT_TRUE(backend.connect().has_value());
  auto stream = rig.script->last_stream();
  EXPECT_EQ(stream->config.sample_format, SampleFormat::I16);
  stream->callbacks.error({"buffer underrun", false});
  EXPECT_TRUE(backend.is_connected());
  stream->callbacks.error({"No such device", true});
  EXPECT_FALSE(backend.is_connected());
  EXPECT_EQ(backend.try_write_points(48000, scope_points(1)).error().message(),
            "disconnected: Not connected");
  EXPECT_TRUE(log.has("Oscilloscope stream error: No such device"));
  ASSERT_TRUE(backend.disconnect().has_value());
  ASSERT_TRUE(backend.connect().has_value());
  (void)backend.disconnect();
}

TEST(OscilloscopeBackend, ConnectTimesOutAfterFiveSecondsWhenTheStreamCannotOpen) {
  const struct {
    FakeAudioDevice device;
    std::string logged;
  } cases[] = {
      {{"Scope",
        {{8000, 44100, 2, SampleFormat::F32}, {8000, 96000, 6}},
        audio::DefaultOutputConfig{2, 48000},
        {},
        {}},
       "Oscilloscope audio thread error: invalid configuration: Audio device doesn't support stereo output "
       "at 48000 "
       "Hz"},
      {output("Scope", 2, 48000, SampleFormat::I32),
       "Oscilloscope audio thread error: invalid configuration: Unsupported audio sample format: I32"},
      {output("Other", 2), "Oscilloscope audio thread error: disconnected: Audio device 'Scope' not found"},
      {{"Scope", {{8000, 96000, 2}}, {}, "busy", {}},
       "Oscilloscope audio thread error: backend error: Failed to build audio stream: busy"},
      {{"Scope", {{8000, 96000, 2}}, {}, {}, "xrun"},
       "Oscilloscope audio thread error: backend error: Failed to start audio stream: xrun"},
  };
  for (const auto& c : cases) {
    LogCapture log({kScopeBackendLog});
    ScopeRig rig({c.device});
    testing::FakeClock clock;
    OscilloscopeBackend backend("Scope", 48000, rig.engine, clock);
    const Instant began = clock.now();
    EXPECT_EQ(backend.connect().error().message(),
              "backend error: Timeout waiting for oscilloscope connection");
    EXPECT_GE(clock.now() - began, 5s);
    EXPECT_FALSE(backend.is_connected());
    EXPECT_TRUE(log.has(c.logged)) << c.logged;
  }
  ScopeRig broken({output("Scope", 2)});
  broken.script->list_error = "no hints";
  EXPECT_EQ(
      broken.engine->open_stream("Scope", 48000, std::make_shared<RuntimeState>(48000)).error().message(),
      "backend error: Failed to enumerate devices: no hints");
}

}  // namespace oscilloscope_test
}  // namespace quorvexia::dac::oscilloscope
