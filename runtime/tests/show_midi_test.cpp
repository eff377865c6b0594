// The show thread's MIDI on the in-memory sequencer: start-up connects the
// configured ports, a controller moves its control within one tick, a new
// mapping list replaces the old one, the state publishes ports and recent
// events, and the clock's tempo counts only while the show follows it.

#include <gtest/gtest.h>

#include "runtime/midi/show_midi.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/tick_sequence.hpp"
#include "support/fake_seq.hpp"
#include "support/pipeline_fakes.hpp"

namespace quorvexia::runtime {
namespace {

using namespace std::chrono_literals;
using testing::FakeSeq;

const std::string kCtl = "Ctl:Ctl MIDI 1 20:0";
const std::string kLeader = "Leader:Leader MIDI 1 21:0";

MidiMappingPairs tempo_on(std::uint8_t cc) {
  return {
      {kCtl, MidiMapping{0, MidiSource::cc(cc), target::Bpm{BpmParam::Value}, kDefaultControlRange, false}}};
}

struct ShowRig {
  testing::PipelineRig rig;
  std::shared_ptr<FakeSeq> seq = std::make_shared<FakeSeq>();
  ::quorvexia::dac::Instant stamp = ::quorvexia::dac::Instant{} + 100s;
  std::shared_ptr<ShowMidi> midi;
  std::unique_ptr<Pipeline> pipeline;
  ::quorvexia::dac::Instant t;

  ShowRig() {
    seq->add(FakeSeq::device("Ctl", "Ctl MIDI 1", 20));
    seq->add(FakeSeq::device("Leader", "Leader MIDI 1", 21));
    midi = std::make_shared<ShowMidi>(std::make_unique<MidiProcessor>(seq, [this] { return stamp; }));
    auto services = rig.services();
    services.tick = std::make_unique<PipelineTick>();
    services.midi = midi;
    PipelineConfig config;
    config.midi_mappings = tempo_on(16);
    config.midi_input_ports = {kCtl};
    config.midi_output_ports = {kCtl};
    config.midi_clock_ports = {kLeader};
    pipeline = Pipeline::with_services(std::move(config), std::move(services));
    t = rig.clock->now();
  }
  void play(const std::string& port, std::vector<std::uint8_t> bytes) {
    seq->play(port, std::move(bytes));
    seq->settle();
  }
  void tick() {
    t += 16ms;
    pipeline->services.tick->tick_at(*pipeline, t);
  }
  float bpm() const { return pipeline->show.bpm_state.bpm(); }
};

TEST(ShowMidi, StartUpConnectsAndAControllerMovesItsControlWithinOneTick) {
  ShowRig r;
  EXPECT_EQ(r.seq->listeners(kCtl), 1u);
  EXPECT_EQ(r.seq->listeners(kLeader), 1u);
  r.play(kCtl, {0xB0, 16, 127});
  r.tick();
  EXPECT_FLOAT_EQ(r.bpm(), 300.0f);
  // The processor's echo (the value the batch reports), then the tempo
  // handler's own feedback.
  const auto sent = r.seq->sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().port, kCtl);
  ASSERT_EQ(sent.front().bytes.size(), 3u);
  EXPECT_EQ(sent.front().bytes[0], 0xB0);
  EXPECT_EQ(sent.front().bytes[1], 16);

  const auto state = r.pipeline->build_state();
  ASSERT_TRUE(state.midi_input_ports);
  EXPECT_EQ(*state.midi_input_ports, (std::vector<std::string>{kCtl, kLeader}));
  EXPECT_EQ(*state.midi_output_ports, std::vector<std::string>{kCtl});
  EXPECT_EQ(*state.midi_clock_ports, std::vector<std::string>{kLeader});
  ASSERT_TRUE(state.midi_recent_events);
  ASSERT_EQ(state.midi_recent_events->size(), 1u);
  EXPECT_EQ(state.midi_recent_events->front(), (MidiEvent{kCtl, MidiEventType::Cc, 0, 16, 127, 1}));
  const auto values = r.midi->processor().snapshot();
  EXPECT_FLOAT_EQ(values->at(engine::graph::MidiKey{engine::graph::MidiInputSource::Cc, 0, 16}).value, 1.0f);
}

TEST(ShowMidi, ANewMappingListReplacesTheOld) {
  ShowRig r;
  r.pipeline->handle_command(PipelineCommand::control(ControlCommand(
      ControlCommand::SetMidiMappings{make_box<MidiMappingList>(MidiMappingList{tempo_on(17)})})));
  r.play(kCtl, {0xB0, 16, 0});
  r.tick();
  EXPECT_FLOAT_EQ(r.bpm(), 120.0f) << "the old mapping is gone";
  r.play(kCtl, {0xB0, 17, 0});
  r.tick();
  EXPECT_FLOAT_EQ(r.bpm(), 20.0f);
  ASSERT_EQ(r.midi->midi_feedback_mappings().size(), 1u);
  EXPECT_EQ(r.midi->midi_feedback_mappings()[0].control, FeedbackControl::BpmValue);
}

TEST(ShowMidi, PortCommandsConnectAndDisconnect) {
  ShowRig r;
  r.pipeline->handle_command(
      PipelineCommand::control(ControlCommand(ControlCommand::SetMidiInputEnabled{kCtl, false})));
  EXPECT_EQ(r.seq->listeners(kCtl), 0u);
  EXPECT_EQ(*r.pipeline->build_state().midi_input_ports, std::vector<std::string>{kLeader});
  r.pipeline->handle_command(
      PipelineCommand::control(ControlCommand(ControlCommand::SetMidiInputEnabled{kCtl, true})));
  EXPECT_EQ(r.seq->listeners(kCtl), 1u);
}

TEST(ShowMidi, TheLeadersTempoCountsOnlyWhileTheShowFollowsTheMidiClock) {
  ShowRig r;
  const auto leader_beat = [&](double bpm) {
    for (int i = 0; i < 24; ++i) {
      r.stamp += std::chrono::duration_cast<::quorvexia::dac::Duration>(
          std::chrono::duration<double>(60.0 / (bpm * 24.0)));
      r.play(kLeader, {0xF8});
    }
  };
  r.play(kLeader, {0xFA});
  leader_beat(100.0);
  r.tick();
  EXPECT_FLOAT_EQ(r.bpm(), 120.0f) << "the show keeps its own tempo";

  r.pipeline->bpm_source = engine::BpmSource::MidiClock;
  r.play(kLeader, {0xFB});
  leader_beat(90.0);
  r.tick();
  EXPECT_NEAR(r.bpm(), 90.0f, 0.01f);
}

}  // namespace
}  // namespace quorvexia::runtime
