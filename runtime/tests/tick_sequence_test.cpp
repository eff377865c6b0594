// The tick's phases on fakes and explicit instants: MIDI rescans, tempo
// feedback, timecode jumps, the DAC phase, clip sources with warm-up and
// preview leases, and receiver geometry handed to layers.
#include <gtest/gtest.h>

#include "engine/clip/model/clip.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/audio_track_commands.hpp"
#include "runtime/pipeline/handlers/control_commands.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/clip_sources.hpp"
#include "runtime/pipeline/tick/tick_sequence.hpp"
#include "support/output_fakes.hpp"
#include "support/pipeline_fakes.hpp"
#include "sync/clock/timecode_position.hpp"

namespace tick_sequence_test {

namespace engine = quorvexia::engine;
using quorvexia::dac::Instant;
using quorvexia::runtime::ClipRuntime;
using quorvexia::runtime::ControlCommand;
using quorvexia::runtime::ExternalTimecode;
using quorvexia::runtime::LoopInfo;
using quorvexia::runtime::Pipeline;
using quorvexia::runtime::PipelineCommand;
using quorvexia::runtime::PipelineTick;
using quorvexia::runtime::PreviewLeases;
using quorvexia::runtime::ReceivedGeometry;
using quorvexia::runtime::testing::FakeBroker;
using quorvexia::runtime::testing::OutputDacs;
using quorvexia::runtime::testing::PipelineRig;
using namespace std::chrono_literals;

struct ScriptedReaders final : quorvexia::runtime::TimecodeReaders {
  std::optional<ExternalTimecode> poll_ltc() override { return std::exchange(ltc, std::nullopt); }
  bool ltc_signal_present() const override { return ltc_present; }
  std::optional<ExternalTimecode> drain_mtc(Instant) override { return std::nullopt; }
  bool mtc_signal_present() const override { return false; }
  std::optional<ExternalTimecode> ltc;
  bool ltc_present = true;
};

struct RecordingInputs final : quorvexia::runtime::ControlInputs {
  void send_bpm_feedback(float bpm) override { feedback.push_back(bpm); }
  std::vector<PipelineCommand> midi_clock_commands() override { return {}; }
  std::vector<PipelineCommand> midi_commands(const quorvexia::runtime::ControlStateView& view) override {
    seen = view;
    seen_clips = view.clips.size();
    seen_groups = view.output_groups.size();
    return {};
  }
  bool take_midi_selection_changed() override { return false; }
  void send_clip_selection_feedback(std::optional<std::uint64_t>) override {}
  bool osc_enabled() const override { return false; }
  std::vector<PipelineCommand> osc_commands(const quorvexia::runtime::ControlStateView&) override {
    return {};
  }
  bool dmx_enabled() const override { return false; }
  std::vector<PipelineCommand> dmx_commands(const quorvexia::runtime::ControlStateView&,
                                            const std::set<std::uint16_t>&, Instant) override {
    return {};
  }
  std::vector<float> feedback;
  quorvexia::runtime::ControlStateView seen;
  std::size_t seen_clips = 0;
  std::size_t seen_groups = 0;
};

struct Receivers final : quorvexia::runtime::LaserReceivers {
  void ensure(std::uint16_t port, std::uint8_t) override { ensured.push_back(port); }
  void update() override {}
  void cleanup_unused(const std::vector<std::pair<std::uint16_t, std::uint8_t>>&) override {}
  std::optional<ReceivedGeometry> latest(std::uint16_t, std::uint8_t) const override { return received; }
  std::optional<ReceivedGeometry> received;
  std::vector<std::uint16_t> ensured;
};

struct Clip final : ClipRuntime {
  void receive_laser_geometry(std::uint64_t, std::shared_ptr<const engine::FrameGraph> g) override {
    geometry = g;
  }
  void clear_laser_geometry(std::uint64_t) override { geometry.reset(); }
  std::shared_ptr<const engine::FrameGraph> geometry;
};

struct Clips final : quorvexia::runtime::ClipRuntimes {
  std::unique_ptr<ClipRuntime> new_background(const engine::clip::Clip& clip) override {
    made.push_back(clip.id);
    return std::make_unique<Clip>();
  }
  std::vector<std::uint64_t> made;
};

struct CountingHandlers : quorvexia::runtime::CommandHandlers {
  void handle_control_command(Pipeline&, ControlCommand command) override {
    if (std::holds_alternative<ControlCommand::RefreshMidiDevices>(command.value)) ++rescans;
  }
  int rescans = 0;
};

struct Rig {
  Rig() {
    auto s = rig.services(handlers);
    auto d = std::make_unique<OutputDacs>();
    dacs = d.get();
    s.dacs = std::move(d);
    auto c = std::make_unique<ScriptedReaders>();
    readers = c.get();
    s.timecode_readers = std::move(c);
    auto i = std::make_unique<RecordingInputs>();
    inputs = i.get();
    s.control_inputs = std::move(i);
    auto b = std::make_unique<FakeBroker>();
    broker = b.get();
    s.raster_broker = std::move(b);
    auto r = std::make_unique<Receivers>();
    receivers = r.get();
    s.laser_receivers = std::move(r);
    s.clip_runtimes = clips;
    s.tick = std::make_unique<PipelineTick>();
    pipeline = Pipeline::with_services({}, std::move(s));
    t0 = rig.clock->now();
  }
  void tick(Instant at) { pipeline->services.tick->tick_at(*pipeline, at); }

  PipelineRig rig;
  std::shared_ptr<CountingHandlers> handlers = std::make_shared<CountingHandlers>();
  std::shared_ptr<Clips> clips = std::make_shared<Clips>();
  OutputDacs* dacs = nullptr;
  ScriptedReaders* readers = nullptr;
  RecordingInputs* inputs = nullptr;
  FakeBroker* broker = nullptr;
  Receivers* receivers = nullptr;
  std::unique_ptr<Pipeline> pipeline;
  Instant t0;
};

TEST(TickPhases, MidiDevicesAreRescannedOnlyAfterMoreThanTwoSeconds) {
  Rig r;
  r.tick(r.t0 + 2s);
  EXPECT_EQ(r.handlers->rescans, 0);
  r.tick(r.t0 + 2s + 1ns);
  EXPECT_EQ(r.handlers->rescans, 1);
  r.tick(r.t0 + 4s);
  EXPECT_EQ(r.handlers->rescans, 1);
}

TEST(TickPhases, TempoFeedbackOnlyForChangesAboveAHundredthOfABeat) {
  Rig r;
  r.tick(r.t0 + 16ms);
  EXPECT_TRUE(r.inputs->feedback.empty());
  r.pipeline->show.bpm_state.set_bpm(120.005f);
  r.tick(r.t0 + 32ms);
  EXPECT_TRUE(r.inputs->feedback.empty());
  r.pipeline->show.bpm_state.set_bpm(120.02f);
  r.tick(r.t0 + 48ms);
  r.tick(r.t0 + 64ms);
  EXPECT_EQ(r.inputs->feedback, std::vector<float>{120.02f});
}

TEST(TickPhases, TheTimelinesTempoOverrideWinsOverTheShowTempo) {
  Rig r;
  quorvexia::runtime::TempoOverride timeline_tempo;
  timeline_tempo.bpm = 90.0;
  r.pipeline->show.tempo_override = timeline_tempo;
  r.tick(r.t0 + 16ms);
  EXPECT_EQ(r.inputs->feedback, std::vector<float>{90.0f});
  r.pipeline->show.tempo_override.reset();
  r.tick(r.t0 + 32ms);
  EXPECT_EQ(r.inputs->feedback, (std::vector<float>{90.0f, 120.0f}));
}

TEST(TickPhases, TheTempoComesFromTheLinkSessionAndTheBpmClockTheHandlersSteer) {
  Rig r;
  r.pipeline->bpm_source = engine::BpmSource::Link;
  r.pipeline->show.link->enable(128.0);
  r.tick(r.t0 + 16ms);
  r.pipeline->show.link->disable();
  r.tick(r.t0 + 32ms);
  r.pipeline->bpm_source = engine::BpmSource::Internal;
  r.pipeline->show.bpm_state.set_bpm(90.0f);
  r.tick(r.t0 + 48ms);
  EXPECT_EQ(r.inputs->feedback, (std::vector<float>{128.0f, 120.0f, 90.0f}));
  EXPECT_EQ(r.pipeline->build_state().bpm, 90.0f) << "the published tempo is the BPM clock's";
}

TEST(TickPhases, TimecodeJumpsAtThirtyFramesPerSecondAndSixtyTicks) {
  struct Case {
    std::int64_t moved;
    bool jump;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{-1, true}}) {
    EXPECT_EQ(quorvexia::runtime::timecode_jumped(c.moved, 30.0, 60), c.jump) << c.moved;
  }
  EXPECT_FALSE(quorvexia::runtime::timecode_jumped(1, 30.0, 0)) << "a frame rate of 0 counts as 1";

  Rig r;
  auto& clock = r.pipeline->show.timecode;
  clock.set_source(engine::TimecodeSource::Smpte);
  clock.state = quorvexia::sync::TransportState::Playing;
  clock.frames = 100;
  r.readers->ltc = ExternalTimecode{{101, clock.rate}};
  r.tick(r.t0 + 16ms);
  EXPECT_EQ(r.broker->invalidations, 0);
  r.readers->ltc = ExternalTimecode{{103, clock.rate}};
  r.tick(r.t0 + 32ms);
  EXPECT_EQ(r.broker->invalidations, 1);
  r.readers->ltc = ExternalTimecode{{102, clock.rate}};
  r.tick(r.t0 + 48ms);
  EXPECT_EQ(r.broker->invalidations, 2);
  EXPECT_EQ(clock.frames, 102u) << "the show's clock chases the LTC reader";
}

TEST(TickPhases, AnLtcPositionKeepsItsRateIntoTheShowsClock) {
  Rig r;
  auto& clock = r.pipeline->show.timecode;
  ASSERT_EQ(clock.rate, engine::FrameRate::Fps30NonDrop);
  clock.set_source(engine::TimecodeSource::Smpte);
  r.readers->ltc = ExternalTimecode{{250, engine::FrameRate::Fps25}};
  r.tick(r.t0 + 16ms);
  EXPECT_EQ(clock.position(), (quorvexia::sync::TimecodePosition{250, engine::FrameRate::Fps25}));
  EXPECT_DOUBLE_EQ(clock.precise_seconds(), 10.0);
}

TEST(TickPhases, TheClockStopsAtTheTimelinesEndAndAfterTheFreewheelTimeTheHandlersSet) {
  Rig r;
  auto& clock = r.pipeline->show.timecode;
  quorvexia::runtime::TimelineControl end;
  end.kind = quorvexia::runtime::TimelineControl::Kind::SetEndFrame;
  end.value = 10;
  quorvexia::runtime::apply_timeline_control(*r.pipeline, end);
  clock.end_frame.reset();  // the tick copies the timeline's end into the clock again
  clock.state = quorvexia::sync::TransportState::Playing;
  r.tick(r.t0 + 1s);
  EXPECT_EQ(clock.frames, 10u);
  EXPECT_FALSE(clock.playing());

  quorvexia::runtime::handle_audio_input_command(
      *r.pipeline,
      quorvexia::runtime::AudioInputCommand{quorvexia::runtime::AudioInputCommand::SetLtcFreewheel{100}});
  clock.set_source(engine::TimecodeSource::Smpte);
  clock.end_frame.reset();
  r.pipeline->show.timeline.end_frame.reset();
  clock.state = quorvexia::sync::TransportState::Playing;
  r.readers->ltc_present = false;
  r.tick(r.t0 + 1100ms);
  r.tick(r.t0 + 1150ms);
  EXPECT_TRUE(clock.playing()) << "freewheeling for 50 ms of 100";
  r.tick(r.t0 + 1200ms);
  EXPECT_FALSE(clock.playing()) << "100 ms without a signal";
}

TEST(TickPhases, ControllersSeeSelectionTransportTempoClipsAndGroupsInOneView) {
  Rig r;
  auto& p = *r.pipeline;
  p.clips.push_back(quorvexia::runtime::testing::clip_at(7, 0, 0));
  p.clips.push_back(quorvexia::runtime::testing::clip_at(8, 0, 1));
  p.selected_cell = engine::clip::GridCell{1, 0};
  p.selected_output_group = 3;
  p.show.timeline.end_frame = 900;
  p.show.timeline.audio_muted = true;
  p.show.timecode.frames = 450;
  p.show.bpm_state.set_bpm(140.0f);
  r.tick(r.t0 + 16ms);
  const auto& v = r.inputs->seen;
  EXPECT_EQ(v.selected_clip_id, 8u);
  EXPECT_EQ(v.selected_output_group_id, 3u);
  EXPECT_EQ(v.timecode_length_frames, 900u);
  EXPECT_EQ(v.timecode_position_frames, 450u);
  EXPECT_EQ(v.bpm, 140.0f);
  EXPECT_TRUE(v.audio_muted);
  EXPECT_FALSE(v.cue_list_loop) << "no active cue list";
  EXPECT_FALSE(v.timecode_loop_clip) << "no clip loop";
  EXPECT_EQ(r.inputs->seen_clips, 2u);
  EXPECT_EQ(r.inputs->seen_groups, p.output_groups->group_list().size());

  p.show.timeline.end_frame.reset();
  r.tick(r.t0 + 32ms);
  EXPECT_EQ(v.timecode_length_frames, quorvexia::sync::max_position(p.show.timecode.rate))
      << "without an end the day's last frame";
}

TEST(TickPhases, TheDacPhaseSetsOneStreamEntryPerDacAndHandsThemAndAllowsOnlyOnChange) {
  Rig r;
  ASSERT_TRUE(r.pipeline->lasers.add_laser());
  for (std::uint32_t id : {1u, 2u}) r.pipeline->lasers.set_laser_dac(id, std::string("virtual:1"));
  for (int i = 1; i <= 3; ++i) r.tick(r.t0 + i * 16ms);
  EXPECT_EQ(r.dacs->stream_params.size(), 1u);
  EXPECT_EQ(r.dacs->allowed, std::set<std::string>{"virtual:1"});
  EXPECT_EQ(std::count(r.dacs->calls.begin(), r.dacs->calls.end(), "allow"), 1);
  EXPECT_EQ(std::count(r.dacs->calls.begin(), r.dacs->calls.end(), "update"), 3);
  EXPECT_EQ(r.dacs->stream_param_sets, 1);

  r.pipeline->lasers.set_laser_dac(2, std::string("virtual:2"));
  r.tick(r.t0 + 64ms);
  r.tick(r.t0 + 80ms);
  EXPECT_EQ(r.dacs->stream_params.size(), 2u);
  EXPECT_EQ(r.dacs->stream_param_sets, 2);
}

TEST(ClipSources, PreviewLeasesKeepTheNewestTwo) {
  PreviewLeases leases;
  const Instant t0(std::chrono::hours(1));
  leases.request(1, t0);
  leases.request(2, t0 + 1s);
  leases.request(3, t0 + 2s);
  ASSERT_EQ(leases.leases.size(), 2u);
  EXPECT_EQ(leases.leases[0].clip_id, 2u);
  EXPECT_EQ(leases.leases[1].clip_id, 3u);
  leases.request(2, t0 + 2500ms);
  EXPECT_EQ(leases.leases[0].clip_id, 3u);
  EXPECT_EQ(leases.leases[1].clip_id, 2u);
  EXPECT_EQ(leases.leases[1].expires_at, t0 + 5500ms) << "renewed";

  PreviewLeases equal;
  equal.request(1, t0);
  equal.request(2, t0);
  equal.request(3, t0);
  EXPECT_EQ(equal.leases[0].clip_id, 2u) << "the first of equal expiries goes";
  equal.drop_expired(t0 + 3s);
  EXPECT_TRUE(equal.leases.empty()) << "a lease expiring exactly now no longer holds";
}

TEST(ClipSources, AFailedWarmUpWaitsForItsRetryWhileAnotherClipIsTried) {
  Rig r;
  for (std::uint64_t id : {1u, 2u})
    r.pipeline->clips.push_back(quorvexia::runtime::testing::clip_at(id, 0, id - 1));
  r.pipeline->warmup_schedule.retry(1, r.t0);  // next attempt at t0 + 2 s
  quorvexia::runtime::tick_clip_sources(*r.pipeline, r.t0 + 1s);
  ASSERT_TRUE(r.pipeline->sources.warmup_pending);
  EXPECT_EQ(r.pipeline->sources.warmup_pending->first, 2u);
  EXPECT_EQ(r.clips->made, std::vector<std::uint64_t>{2});

  r.pipeline->sources.warmed_clips.insert(2);
  quorvexia::runtime::tick_clip_sources(*r.pipeline, r.t0 + 1500ms);
  EXPECT_FALSE(r.pipeline->sources.warmup_pending) << "clip 1 is not due yet";
  EXPECT_FALSE(r.pipeline->clip_handlers.contains(2)) << "a warmed clip nobody needs is dropped";
  quorvexia::runtime::tick_clip_sources(*r.pipeline, r.t0 + 2s);
  ASSERT_TRUE(r.pipeline->sources.warmup_pending);
  EXPECT_EQ(r.pipeline->sources.warmup_pending->first, 1u);
}

TEST(ClipSources, ReceiverGeometryReachesLayersForThreeHundredMilliseconds) {
  Rig r;
  auto clip = quorvexia::runtime::testing::clip_at(5, 0, 0);
  clip.layers.make_mut()[0].content.common_mut().set_input_mode(engine::clip::InputMode::LaserReceiver);
  r.pipeline->clips.push_back(clip);
  r.pipeline->focused_clip_id = 5;
  quorvexia::runtime::tick_clip_sources(*r.pipeline, r.t0);
  EXPECT_EQ(r.receivers->ensured, std::vector<std::uint16_t>{7255});
  auto* layer_clip = static_cast<Clip*>(r.pipeline->clip_handlers.at(5).get());

  auto geometry = std::make_shared<const engine::FrameGraph>();
  r.receivers->received = ReceivedGeometry{geometry, r.t0};
  quorvexia::runtime::tick_live_inputs(*r.pipeline, r.t0 + 300ms);
  EXPECT_EQ(layer_clip->geometry, geometry);
  quorvexia::runtime::tick_live_inputs(*r.pipeline, r.t0 + 301ms);
  EXPECT_EQ(layer_clip->geometry, nullptr);
}

}  // namespace tick_sequence_test
