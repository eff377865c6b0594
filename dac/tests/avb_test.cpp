// The multi-channel sound-card output over the fake audio host: device
// selection and naming, stream configuration, the host gate, the frame
// filler and the driver.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "dac/audio/host_access.hpp"
#include "dac/protocols/avb/backend.hpp"
#include "dac/protocols/avb/discovery.hpp"
#include "dac/protocols/avb/error.hpp"
#include "support/fake_audio.hpp"
#include "support/fake_clock.hpp"

namespace quorvexia::dac::avb {
namespace avb_test {

using namespace std::chrono_literals;
using audio::OutputConfigRange;
using audio::SampleFormat;
using testing::FakeAudioDevice;
using testing::FakeAudioHost;
using testing::FakeAudioScript;
using testing::FakeClock;
using testing::LogCapture;

constexpr auto kSelectionLog = "quorvexia_dac::protocols::avb::selection";
constexpr auto kEngineLog = "quorvexia_dac::protocols::avb::engine";
constexpr auto kBackendLog = "quorvexia_dac::protocols::avb::backend";
constexpr auto kDiscoveryLog = "quorvexia_dac::protocols::avb::discovery";
constexpr auto kAccessLog = "quorvexia_dac::audio::host_access";

FakeAudioDevice card(std::string name, std::uint16_t channels, std::uint32_t lo = 44100,
                     std::uint32_t hi = 96000, SampleFormat format = SampleFormat::F32) {
  return {std::move(name), {{lo, hi, channels, format}}, audio::DefaultOutputConfig{channels, 48000}, {}, {}};
}

struct Rig {
  std::shared_ptr<FakeAudioScript> script = std::make_shared<FakeAudioScript>();
  FakeClock clock;
  std::shared_ptr<audio::HostAccess> access =
      std::make_shared<audio::HostAccess>(std::make_shared<FakeAudioHost>(script), clock);
  std::shared_ptr<AlsaAudioEngine> engine = std::make_shared<AlsaAudioEngine>(access);

  explicit Rig(std::vector<FakeAudioDevice> devices, std::size_t period = 0) {
    script->devices = std::move(devices);
    script->period_frames = period;
  }
  AvbBackend backend(AvbSelector selector, std::optional<std::uint64_t> same_named = 1,
                     Duration timeout = AvbBackend::kInitTimeout) {
    return AvbBackend(std::move(selector), same_named, engine, timeout);
  }
};

std::vector<LaserPoint> points(std::size_t n, LaserPoint p = {0.5f, -0.25f, 65535, 32768, 0, 65535}) {
  return std::vector<LaserPoint>(n, p);
}

TEST(AvbSelection, NormalizedNames) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  Pro  Audio\tEight ", "pro audio eight"}, {"", ""}, {" \t ", ""}, {"ÄB C", "Äb c"}};
  for (const auto& [name, normalized] : cases) EXPECT_EQ(normalize_device_name(name), normalized) << name;
}

TEST(AvbSelection, CandidatesAreSortedIndexedAndFiltered) {
  LogCapture log({kSelectionLog});
  Rig rig(
      {card("USB Audio Device", 8),
       card("Stereo", 2),
       card("Studio  DISPLAY speakers", 8),
       {"Wide default", {{44100, 48000, 2, SampleFormat::F32}}, audio::DefaultOutputConfig{6, 48000}, {}, {}},
       card("USB Audio Device", 8),
       card("usb audio device", 6),
       {std::nullopt, {{1, 2, 8}}, {}, {}, {}}});
  AvbDiscoverer discoverer(rig.engine);
  const auto found = discoverer.scan();
  ASSERT_EQ(found.size(), 4u);
  const std::string ids[] = {found[0].info.stable_id, found[1].info.stable_id, found[2].info.stable_id,
                             found[3].info.stable_id};
  // Raw names in byte order within one normalised name: "USB..." < "usb...".
  EXPECT_EQ(ids[0], "avb:usb-audio-device:0");
  EXPECT_EQ(ids[1], "avb:usb-audio-device:1");
  EXPECT_EQ(ids[2], "avb:usb-audio-device:2");
  EXPECT_EQ(found[2].info.name, "usb audio device");
  EXPECT_EQ(ids[3], "avb:wide-default:0");
  EXPECT_EQ(found[0].info.hardware_name, "USB Audio Device");
  EXPECT_EQ(found[0].caps, caps_for_dac_type(DacFamily::Avb));
  const auto* data = dynamic_cast<const AvbConnectData*>(found[1].connect_data.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->selector, (AvbSelector{"USB Audio Device", 1}));
  EXPECT_EQ(data->same_named_count, 3u);
  EXPECT_TRUE(log.has("AVB: skipping \"Stereo\" — insufficient channels (need >= 5)"));
  EXPECT_TRUE(log.has("AVB: skipping \"Studio  DISPLAY speakers\" — blacklisted (not a laser DAC)"));
  EXPECT_TRUE(log.has("AVB: skipping audio output with unreadable name"));
}

TEST(AvbSelection, TwoIdenticalCards) {
  Rig rig({card("USB Audio Device", 8), card("USB Audio Device", 8)});
  AvbDiscoverer discoverer(rig.engine);
  const auto found = discoverer.scan();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].info.stable_id, "avb:usb-audio-device:0");
  EXPECT_EQ(found[1].info.stable_id, "avb:usb-audio-device:1");
  for (const auto& d : found)
    EXPECT_EQ(dynamic_cast<const AvbConnectData&>(*d.connect_data).same_named_count, 2u);
}

TEST(AvbSelection, ChooseStreamConfig) {
  const std::vector<OutputConfigRange> two = {{44100, 96000, 8, SampleFormat::F32},
                                              {44100, 48000, 6, SampleFormat::F32}};
  using Choice = std::optional<std::pair<std::uint16_t, std::uint32_t>>;
  EXPECT_EQ(choose_stream_config(two, 48000), (Choice{{6, 48000}}));
  EXPECT_EQ(choose_stream_config(two, 96000), (Choice{{8, 96000}}));
  EXPECT_EQ(choose_stream_config(two, 192000), (Choice{{6, 48000}}));
  EXPECT_EQ(choose_stream_config(two, std::nullopt), (Choice{{6, 48000}}));
  EXPECT_EQ(choose_stream_config({{44100, 192000, 2, SampleFormat::F32}}, 48000), Choice{});

  const std::vector<OutputConfigRange> ints = {{44100, 96000, 6, SampleFormat::I32},
                                               {44100, 96000, 6, SampleFormat::I16},
                                               {44100, 48000, 8, SampleFormat::F32}};
  EXPECT_EQ(choose_sample_format(ints, 6, 48000), SampleFormat::I16);
  EXPECT_EQ(choose_sample_format(ints, 8, 48000), SampleFormat::F32);
  EXPECT_EQ(choose_sample_format({{1, 96000, 6, SampleFormat::U16}}, 6, 48000), SampleFormat::U16);
}

TEST(AvbEngine, ResolvesConfigsAndRefusesWhatCannotPlay) {
  LogCapture log({kEngineLog});
  Rig rig({{"Card A",
            {{44100, 96000, 8, SampleFormat::F32},
             {44100, 96000, 6, SampleFormat::I16},
             {44100, 96000, 6, SampleFormat::F32}},
            audio::DefaultOutputConfig{2, 44100},
            {},
            {}},
           {"Ints", {{44100, 48000, 6, SampleFormat::I32}, {44100, 48000, 6, SampleFormat::I16}}, {}, {}, {}},
           {"Default only",
            {{44100, 48000, 2, SampleFormat::F32}},
            audio::DefaultOutputConfig{6, 48000},
            {},
            {}}});
  auto a = rig.engine->resolve_stream_config({"Card A", 0});
  ASSERT_TRUE(a.has_value()) << a.error();
  EXPECT_EQ(a->stream, (audio::StreamConfig{44100, 6, SampleFormat::F32}));
  EXPECT_EQ(a->same_named_count, 1u);
  auto ints = rig.engine->resolve_stream_config({"Ints", 0});
  ASSERT_TRUE(ints.has_value());
  EXPECT_EQ(ints->stream,
            (audio::StreamConfig{48000, 6, SampleFormat::I16}));  // no default: the highest rate

  EXPECT_EQ(rig.engine->resolve_stream_config({"Card A", 1}).error().message(),
            "disconnected: audio device not found: Card A (index 1)");
  EXPECT_EQ(rig.engine->resolve_stream_config({"Default only", 0}).error(), unsupported_output_config());
  EXPECT_TRUE(log.has("AVB: no compatible output config for \"Default only\" — need >= 5 channels"));

  rig.script->list_error = "no hints";
  EXPECT_EQ(rig.engine->resolve_stream_config({"Card A", 0}).error().message(), "backend error: no hints");
}

TEST(AvbEngine, StartOutputFailuresAndStreamErrors) {
  LogCapture log({kEngineLog});
  auto script = std::make_shared<FakeAudioScript>();
  testing::FakeOutputDevice device(script, card("Card", 6));
  auto state = std::make_shared<RuntimeState>(48000, true);
  EXPECT_EQ(start_output(device, {48000, 6, SampleFormat::U16}, state).error().message(),
            "backend error: no compatible output config found for AVB device");
  EXPECT_EQ(script->stream_count(), 0u);  // nothing opened

  testing::FakeOutputDevice broken(script, {"Broken", {{1, 96000, 6}}, {}, "", "device busy"});
  EXPECT_EQ(start_output(broken, {48000, 6, SampleFormat::F32}, state).error().message(),
            "backend error: device busy");
  EXPECT_TRUE(script->last_stream()->released.load());  // built, failed to start, released

  auto stream = start_output(device, {48000, 6, SampleFormat::F32}, state);
  ASSERT_TRUE(stream.has_value());
  auto fake = script->last_stream();
  EXPECT_TRUE(fake->playing.load());
  fake->callbacks.error({"buffer underrun", false});
  EXPECT_FALSE(state->stream_failed.load());
  fake->callbacks.error({"No such device", true});
  EXPECT_TRUE(state->stream_failed.load());
  EXPECT_EQ(log.count("AVB output stream error: buffer underrun"), 1u);
  EXPECT_EQ(log.count("AVB output stream error: No such device"), 1u);
  stream->reset();
  EXPECT_TRUE(fake->released.load());
}

// Returns once a thread waits for the gate (its deadline taken).
void wait_for_waiter(const audio::HostAccess& access) {
  while (access.waiting() == 0) std::this_thread::sleep_for(1ms);
}

TEST(AvbHostAccess, SecondUserWaitsThenFailsBusyAfterFiveSeconds) {
  FakeClock clock;
  audio::HostAccess access(std::make_shared<FakeAudioHost>(std::make_shared<FakeAudioScript>()), clock);
  {
    auto first = access.session();
    ASSERT_TRUE(first.has_value());
    std::atomic<bool> done{false};
    std::optional<Result<audio::HostSession>> second;
    std::thread waiter([&] {
      second.emplace(access.session());
      done = true;
    });
    wait_for_waiter(access);
    EXPECT_FALSE(done.load());
    clock.advance(4999ms);
    std::this_thread::sleep_for(60ms);
    EXPECT_FALSE(done.load());
    clock.advance(1ms);
    waiter.join();
    ASSERT_FALSE(second->has_value());
    EXPECT_EQ(second->error().message(),
              "disconnected: AVB audio host busy for over 5s (a driver call may be hung)");
  }
  // Released: the next user gets in; a waiter proceeds once the holder leaves.
  auto held = std::make_optional(access.session());
  ASSERT_TRUE(held->has_value());
  std::thread waiter([&] { EXPECT_TRUE(access.session().has_value()); });
  wait_for_waiter(access);
  held.reset();
  waiter.join();
}

TEST(AvbHostAccess, SerializedStreamStopsEvenWhenTheHostStaysBusy) {
  LogCapture log({kAccessLog});
  FakeClock clock;
  auto access = std::make_shared<audio::HostAccess>(
      std::make_shared<FakeAudioHost>(std::make_shared<FakeAudioScript>()), clock);
  struct Inner final : audio::RunningAudioStream {
    explicit Inner(std::atomic<bool>& stopped) : stopped(stopped) {}
    ~Inner() override { stopped = true; }
    std::atomic<bool>& stopped;
  };
  std::atomic<bool> stopped{false};
  auto stream = std::make_unique<audio::SerializedStream>(access, std::make_unique<Inner>(stopped));
  auto holder = access->session();
  std::thread release([&] { stream.reset(); });
  wait_for_waiter(*access);
  EXPECT_FALSE(stopped.load());
  clock.advance(5s);
  release.join();
  EXPECT_TRUE(stopped.load());
  EXPECT_TRUE(log.has(
      "AVB: stopping stream without exclusive host access: disconnected: AVB audio host busy for over "
      "5s (a driver call may be hung)"));
}

// Runs the filler over one buffer of `frames` frames.
template <class S>
std::vector<S> fill(RuntimeState& state, std::uint16_t channels, std::size_t frames) {
  std::vector<S> out(frames * channels, S(99));
  fill_output_frames(state, channels, std::span(out));
  return out;
}

TEST(AvbFrameFiller, ChannelLayouts) {
  const StreamPoint sample{0.5f, -0.25f, 1, 0.5f, 0, 1};
  {
    RuntimeState state(48000, true);
    state.queue.push(sample);
    EXPECT_EQ(fill<float>(state, 6, 1), (std::vector<float>{-0.5f, 0.25f, 1, 0.5f, 0, 1}));
  }
  {
    RuntimeState state(48000, true);
    state.queue.push({0.5f, -0.25f, 1, 0.5f, 0, 0.5f});
    EXPECT_EQ(fill<float>(state, 5, 1), (std::vector<float>{-0.5f, 0.25f, 0.5f, 0.25f, 0}));
  }
  {
    RuntimeState state(48000, true);
    state.queue.push(sample);
    EXPECT_EQ(fill<float>(state, 8, 1), (std::vector<float>{-0.5f, 0.25f, 1, 0.5f, 0, 1, 0, 0}));
  }
  {
    RuntimeState state(48000, false);  // shutter closed: position only
    state.queue.push(sample);
    EXPECT_EQ(fill<float>(state, 6, 1), (std::vector<float>{-0.5f, 0.25f, 0, 0, 0, 0}));
  }
  {
    // An empty queue holds the last position with colour 0.
    RuntimeState state(48000, true);
    state.queue.push(sample);
    EXPECT_EQ(fill<float>(state, 6, 3), (std::vector<float>{-0.5f, 0.25f, 1, 0.5f, 0, 1,  //
                                                            -0.5f, 0.25f, 0, 0, 0, 0,     //
                                                            -0.5f, 0.25f, 0, 0, 0, 0}));
  }
  {
    // A short last run gets the first samples of the layout.
    RuntimeState state(48000, true);
    state.queue.push(sample);
    state.queue.push(sample);
    std::vector<float> out(8, 99);
    fill_output_frames(state, 6, std::span(out));
    EXPECT_EQ(out, (std::vector<float>{-0.5f, 0.25f, 1, 0.5f, 0, 1, -0.5f, 0.25f}));
  }
}

TEST(AvbFrameFiller, IntegerEncodings) {
  const struct {
    float v;
    std::int16_t i16;
    std::int32_t i32;
  } cases[] = {{-1.0f, -32768, -2147483647 - 1},
               {1.0f, 32767, 2147483647},
               {0.5f, 16384, 1073741824},
               {-1.02f, -32768, -2147483647 - 1},
               {0.0f, 0, 0},
               {1.0e-6f, 0, 2147}};
  for (const auto& c : cases) {
    EXPECT_EQ(encode_i16(c.v), c.i16) << c.v;
    EXPECT_EQ(encode_i32(c.v), c.i32) << c.v;
  }
  RuntimeState state(48000, true);
  state.queue.push({-1, 1, 1, 0, 0, 1});
  EXPECT_EQ(fill<std::int16_t>(state, 6, 1), (std::vector<std::int16_t>{32767, -32768, 32767, 0, 0, 32767}));
}

TEST(AvbBackend, ConnectWriteAndDrain) {
  Rig rig({card("Card", 6, 44100, 48000)}, 256);
  auto backend = rig.backend({"Card", 0});
  EXPECT_EQ(backend.try_write_points(30000, points(4)).error().message(), "disconnected: Not connected");
  EXPECT_TRUE(backend.disconnect().has_value());  // never connected: nothing to do

  ASSERT_TRUE(backend.connect().has_value());
  EXPECT_TRUE(backend.is_connected());
  auto stream = rig.script->last_stream();
  EXPECT_EQ(stream->config, (audio::StreamConfig{48000, 6, SampleFormat::F32}));
  ASSERT_TRUE(backend.connect().has_value());  // already connected: no second stream
  EXPECT_EQ(rig.script->stream_count(), 1u);

  const auto& state = backend.runtime();
  EXPECT_EQ(state->queue.capacity(), 9600u);
  ASSERT_EQ(backend.try_write_points(48000, points(1000)).value(), WriteOutcome::Written);
  // The queue drains at the card's pace; the estimator sees it.
  while (state->queue.len() > 0) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(backend.estimator()->estimated_fullness(Instant{}, 30000), 0u);
  EXPECT_FALSE(backend.estimator()->needs_clock());

  ASSERT_TRUE(backend.disconnect().has_value());
  EXPECT_FALSE(backend.is_connected());
  EXPECT_TRUE(stream->released.load());
  EXPECT_EQ(backend.estimator()->estimated_fullness(Instant{}, 30000), 0u);
}

TEST(AvbBackend, FullQueueWouldBlockAndTouchesNothing) {
  LogCapture log({kBackendLog});
  Rig rig({card("Card", 6, 44100, 48000)});  // no timer: nothing drains
  auto backend = rig.backend({"Card", 0});
  ASSERT_TRUE(backend.connect().has_value());
  const auto& state = backend.runtime();
  ASSERT_EQ(backend.try_write_points(48000, points(9000)).value(), WriteOutcome::Written);
  EXPECT_EQ(state->queue.len(), 9000u);
  EXPECT_EQ(backend.estimator()->estimated_fullness(Instant{}, 24000), 4500u);
  // 4096 points at 30000 need 6553 samples; 600 are free.
  EXPECT_EQ(backend.try_write_points(30000, points(4096)).value(), WriteOutcome::WouldBlock);
  EXPECT_EQ(state->queue.len(), 9000u);
  EXPECT_EQ(backend.resampler().input_rate(), 30000u);  // the rate change did reset it
  EXPECT_EQ(backend.resampler().samples_needed(1), 1u);
  ASSERT_EQ(backend.try_write_points(30000, points(300)).value(), WriteOutcome::Written);
  EXPECT_EQ(state->queue.len(), 9000u + (299u * 48000 / 30000 + 1));

  // Above the sample rate: one warning per connection.
  (void)backend.stop();
  EXPECT_EQ(state->queue.len(), 0u);  // stop drains, the stream keeps running
  EXPECT_TRUE(backend.is_connected());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(backend.try_write_points(60000, points(10)).has_value());
  EXPECT_EQ(
      log.count("AVB: requested PPS 60000 exceeds device sample rate 48000Hz — output will be decimated"),
      1u);
  ASSERT_TRUE(backend.disconnect().has_value());
  ASSERT_TRUE(backend.connect().has_value());
  ASSERT_TRUE(backend.try_write_points(60000, points(10)).has_value());
  EXPECT_EQ(
      log.count("AVB: requested PPS 60000 exceeds device sample rate 48000Hz — output will be decimated"),
      2u);
  (void)backend.disconnect();
}

TEST(AvbBackend, ShutterReachesTheCallbackAndStopDarkens) {
  Rig rig({card("Card", 6, 44100, 48000)});
  auto backend = rig.backend({"Card", 0});
  ASSERT_TRUE(backend.set_shutter(true).has_value());  // before connect: copied into the new state
  ASSERT_TRUE(backend.connect().has_value());
  auto& state = *backend.runtime();
  EXPECT_TRUE(state.shutter_open.load());
  ASSERT_TRUE(backend.try_write_points(48000, points(1)).has_value());
  auto stream = rig.script->last_stream();
  std::vector<float> out(6);
  stream->callbacks.data(std::span(out));
  EXPECT_EQ(out, (std::vector<float>{-0.5f, 0.25f, 1, 32768 / 65535.0f, 0, 1}));
  ASSERT_TRUE(backend.stop().has_value());
  stream->callbacks.data(std::span(out));
  EXPECT_EQ(out, (std::vector<float>{-0.5f, 0.25f, 0, 0, 0, 0}));  // the position holds, dark
  (void)backend.disconnect();
}

TEST(AvbBackend, LostDeviceAndFailedStarts) {
  LogCapture log({kBackendLog});
  Rig rig({card("Card", 6, 44100, 48000),
           card("Twin", 6),
           card("Twin", 6),
           {"Dead", {{1, 96000, 6}}, {}, "cannot open", {}}});
  {
    auto backend = rig.backend({"Card", 0});
    ASSERT_TRUE(backend.connect().has_value());
    rig.script->last_stream()->callbacks.error({"No such device", true});
    EXPECT_FALSE(backend.is_connected());
    EXPECT_EQ(backend.try_write_points(30000, points(1)).error().message(),
              "disconnected: AVB output stream failed");
    ASSERT_TRUE(backend.connect().has_value());  // afresh: a new state and stream
    EXPECT_TRUE(backend.is_connected());
    EXPECT_EQ(rig.script->stream_count(), 2u);
    (void)backend.disconnect();
  }
  {
    // The scan saw two "Twin"s; one is gone now.
    rig.script->devices.pop_back();
    rig.script->devices.pop_back();
    const std::size_t before = rig.script->stream_count();
    auto backend = rig.backend({"Twin", 0}, 2);
    EXPECT_EQ(backend.connect().error().message(),
              "disconnected: audio device not found: Twin: same-named device count changed (2 → 1); rescan "
              "required");
    EXPECT_EQ(rig.script->stream_count(), before);
  }
  {
    rig.script->devices.push_back({"Dead", {{1, 96000, 6}}, {}, "cannot open", {}});
    auto backend = rig.backend({"Dead", 0});
    EXPECT_EQ(backend.connect().error().message(), "backend error: cannot open");
    EXPECT_TRUE(log.has("AVB: audio worker failed to start: backend error: cannot open"));
    EXPECT_FALSE(backend.is_connected());
  }
}

// An engine whose stream opening hangs until released.
struct HangingEngine final : AudioEngine {
  std::atomic<bool> release{false};
  std::atomic<bool> opened_late{false};
  Result<std::vector<AvbSelector>> discover() override { return std::vector<AvbSelector>{}; }
  Result<ResolvedStreamConfig> resolve_stream_config(const AvbSelector&) override {
    return ResolvedStreamConfig{1, {48000, 6, SampleFormat::F32}};
  }
  Result<audio::AudioStream> open_stream(const AvbSelector&, const audio::StreamConfig&,
                                         std::shared_ptr<RuntimeState>) override {
    while (!release.load()) std::this_thread::sleep_for(1ms);
    struct Stream final : audio::RunningAudioStream {
      explicit Stream(std::atomic<bool>& flag) : flag(flag) {}
      ~Stream() override { flag = true; }
      std::atomic<bool>& flag;
    };
    return audio::AudioStream(std::make_unique<Stream>(opened_late));
  }
};

TEST(AvbBackend, AWorkerThatNeverReportsIsLeftBehind) {
  LogCapture log({kBackendLog});
  auto engine = std::make_shared<HangingEngine>();
  AvbBackend backend({"Card", 0}, 1, engine, 50ms);
  EXPECT_EQ(backend.connect().error().message(), "backend error: failed to start AVB output stream");
  EXPECT_FALSE(backend.is_connected());
  EXPECT_TRUE(
      log.has("AVB: detaching audio worker for \"Card\"; it will clean itself up if the driver call ever "
              "returns"));
  // The driver call returns at last: the worker closes its stream by itself.
  engine->release = true;
  while (!engine->opened_late.load()) std::this_thread::sleep_for(1ms);
}

TEST(AvbDiscoverer, ForeignConnectDataAndBusyHost) {
  LogCapture log({kDiscoveryLog});
  Rig rig({card("Card", 8)});
  AvbDiscoverer discoverer(rig.engine);
  struct Foreign final : ConnectData {};
  EXPECT_EQ(
      discoverer.connect(std::make_unique<Foreign>()).error().message(),
      "invalid configuration: internal: connect data for AVB routed to wrong discoverer (registry invariant "
      "violation)");
  auto found = discoverer.scan();
  ASSERT_EQ(found.size(), 1u);
  auto kind = discoverer.connect(std::move(found[0].connect_data));
  ASSERT_TRUE(kind.has_value());

  auto held = rig.access->session();
  std::thread advance([&] {
    wait_for_waiter(*rig.access);
    rig.clock.advance(5s);
  });
  EXPECT_TRUE(discoverer.scan().empty());
  advance.join();
  EXPECT_TRUE(
      log.has("AVB: device discovery failed: disconnected: AVB audio host busy for over 5s (a driver call "
              "may be hung)"));
}

}  // namespace avb_test
}  // namespace quorvexia::dac::avb
