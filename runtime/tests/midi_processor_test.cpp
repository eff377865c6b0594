// The MIDI processor: matching, value shaping, bank offsets and the echo,
// through a recording applier; the clock's tempo and the timecode hand-off.

#include <gtest/gtest.h>

#include "runtime/midi/processor.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "support/fake_seq.hpp"
#include "support/log_capture.hpp"

namespace quorvexia::runtime {
namespace {

using testing::FakeSeq;
using testing::LogCapture;
using Bytes = std::vector<std::uint8_t>;

const std::string kPort = "Ctl:Ctl MIDI 1 20:0";

struct Applied {
  ControlTarget target;
  bool press = false;
  float value = 0.0f;
  friend bool operator==(const Applied&, const Applied&) = default;
};

// Keeps the value of every control, as a ParameterApply shows it back.
struct RecordingApplier final : ControlApplier {
  std::vector<Applied> applied;
  std::vector<std::pair<ControlTarget, float>> values;
  std::vector<ControlTarget> stepped;  // sync-rate controls

  void process(const ControlTarget& target, bool press, float value) override {
    applied.push_back({target, press, value});
    set(target, target.is_toggle() ? (press ? 1.0f : 0.0f) : value);
  }
  void set(const ControlTarget& target, float value) {
    for (auto& [t, v] : values)
      if (t == target) {
        v = value;
        return;
      }
    values.emplace_back(target, value);
  }
  std::optional<float> current_value(const ControlTarget& target) const override {
    for (const auto& [t, v] : values)
      if (t == target) return v;
    return std::nullopt;
  }
  std::optional<std::size_t> step_count(const ControlTarget& target) const override {
    return std::ranges::find(stepped, target) != stepped.end() ? std::optional<std::size_t>(11)
                                                               : std::nullopt;
  }
};

struct ProcessorRig {
  std::shared_ptr<FakeSeq> seq = std::make_shared<FakeSeq>();
  std::unique_ptr<MidiProcessor> midi;
  explicit ProcessorRig(MidiInputShared::Now now = {}) {
    seq->add(FakeSeq::device("Ctl", "Ctl MIDI 1", 20));
    midi = std::make_unique<MidiProcessor>(seq, std::move(now));
    midi->set_output_port_enabled(kPort, true);
    midi->output().update_connections();
  }
  void map(MidiMapping m) { midi->input().mappings.emplace_back(kPort, std::move(m)); }
  void receive(Bytes bytes, const std::string& port = kPort) { midi->input().shared().record(port, bytes); }
};

MidiMapping mapping(MidiSource source, ControlTarget target, std::optional<std::uint8_t> channel = 0,
                    ControlRange range = kDefaultControlRange, bool relative = false) {
  return MidiMapping{channel, source, std::move(target), range, relative};
}

const ControlTarget kMacro = target::Macro{0};
const ControlTarget kBlackout = target::GlobalOutput{GlobalOutputParam::Blackout};
const ControlTarget kTempo = target::Bpm{BpmParam::Value};
const ControlTarget kRate = target::OutputGroupFx{1, FxParam{0, "rate"}};

TEST(MidiProcessor, MatchedValuesAreShapedAndApplied) {
  struct Case {
    std::string what;
    std::vector<MidiMapping> mappings;
    std::vector<Bytes> messages;
    std::vector<Applied> applied;
    float bpm = 120.0f;
    std::vector<std::pair<ControlTarget, float>> values;
  };
  const auto range = [](float lo, float hi) { return ControlRange{lo, hi}; };
  const std::vector<Case> cases = {
      {"note on and off in a range",
       {mapping(MidiSource::note(36), kMacro, 0, range(0.2f, 0.8f))},
       {{0x90, 36, 1}, {0x80, 36, 0}},
       {{kMacro, true, 0.8f}, {kMacro, false, 0.2f}},
       120.0f,
       {}},
      {"cc 0 on a toggle does nothing, above 0 presses",
       {mapping(MidiSource::cc(5), kBlackout)},
       {{0xB0, 5, 0}, {0xB0, 5, 1}},
       {{kBlackout, true, 1.0f / 127.0f}},
       120.0f,
       {}},
      {"note off on a toggle does nothing",
       {mapping(MidiSource::note(5), kBlackout)},
       {{0x90, 5, 0}},
       {},
       120.0f,
       {}},
      {"two mappings on one control act in list order",
       {mapping(MidiSource::cc(7), kMacro), mapping(MidiSource::cc(7), target::Macro{1})},
       {{0xB0, 7, 127}},
       {{kMacro, true, 1.0f}, {target::Macro{1}, true, 1.0f}},
       120.0f,
       {}},
      {"a mapping without channel hears every channel",
       {mapping(MidiSource::cc(7), kMacro, std::nullopt)},
       {{0xB0, 7, 0}, {0xBF, 7, 127}},
       {{kMacro, false, 0.0f}, {kMacro, true, 1.0f}},
       120.0f,
       {}},
      {"other channel, port, kind or number does not match",
       {mapping(MidiSource::cc(7), kMacro, 3)},
       {{0xB0, 7, 10}, {0x93, 7, 10}, {0xB3, 8, 10}},
       {},
       120.0f,
       {}},
      {"relative tempo up by one",
       {mapping(MidiSource::cc(13), kTempo, 0, kDefaultControlRange, true)},
       {{0xB0, 13, 1}},
       {{kTempo, false, (121.0f - 20.0f) / 280.0f}},
       120.0f,
       {}},
      {"relative tempo down by one",
       {mapping(MidiSource::cc(13), kTempo, 0, kDefaultControlRange, true)},
       {{0xB0, 13, 127}},
       {{kTempo, false, (119.0f - 20.0f) / 280.0f}},
       120.0f,
       {}},
      {"relative tempo at the top stays",
       {mapping(MidiSource::cc(13), kTempo, 0, kDefaultControlRange, true)},
       {{0xB0, 13, 1}, {0xB0, 13, 0}},
       {{kTempo, false, 1.0f}},
       300.0f,
       {}},
      {"sync rate at position 4 down by 63 stops at 0",
       {mapping(MidiSource::cc(20), kRate, 0, kDefaultControlRange, true)},
       {{0xB0, 20, 65}},
       {{kRate, true, 0.0f}},  // 65/127 reads as a press, as any value above a half
       120.0f,
       {{kRate, 0.4f}}},
      {"relative continuous control moves by steps of 1/127 within the range",
       {mapping(MidiSource::cc(21), kMacro, 0, range(0.0f, 0.5f), true)},
       {{0xB0, 21, 2}},
       {{kMacro, false, 0.5f * (0.5f + 2.0f / 127.0f)}},
       120.0f,
       {{kMacro, 0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessorRig rig;
    for (const auto& m : c.mappings) rig.map(m);
    for (const auto& bytes : c.messages) rig.receive(bytes);
    rig.receive({0xB0, 7, 127}, "Other:Other 1 21:0");
    RecordingApplier apply;
    apply.stepped = {kRate};
    apply.values = c.values;
    rig.midi->process_events(c.bpm, apply);
    ASSERT_EQ(apply.applied.size(), c.applied.size());
    for (std::size_t i = 0; i < c.applied.size(); ++i) {
      EXPECT_EQ(apply.applied[i].target, c.applied[i].target) << i;
      EXPECT_EQ(apply.applied[i].press, c.applied[i].press) << i;
      EXPECT_FLOAT_EQ(apply.applied[i].value, c.applied[i].value) << i;
    }
  }
}

TEST(MidiProcessor, BankOffsetsMoveWithinTheirLimitsAndShiftPads) {
  struct Case {
    std::string what;
    MidiMapping mapping;
    Bytes message;
    BankOffset before;
    BankOffset after;
  };
  const ControlTarget up = target::BankShift{BankShiftDirection::Up};
  const ControlTarget down = target::BankShift{BankShiftDirection::Down};
  const ControlTarget right = target::BankShift{BankShiftDirection::Right};
  const ControlTarget horizontal = target::BankShiftEncoder{BankShiftAxis::Horizontal};
  const ControlTarget vertical = target::BankShiftEncoder{BankShiftAxis::Vertical};
  const std::vector<Case> cases = {
      {"up at row 0 stays", mapping(MidiSource::note(1), up), {0x90, 1, 127}, {0, 0}, {0, 0}},
      {"down stops at 99", mapping(MidiSource::note(1), down), {0x90, 1, 127}, {99, 0}, {99, 0}},
      {"right moves a column", mapping(MidiSource::note(1), right), {0x90, 1, 127}, {0, 5}, {0, 6}},
      {"encoder 126 lowers the column by 2, not below 0",
       mapping(MidiSource::cc(2), horizontal),
       {0xB0, 2, 126},
       {0, 1},
       {0, 0}},
      {"encoder 3 raises the row", mapping(MidiSource::cc(2), vertical), {0xB0, 2, 3}, {4, 0}, {7, 0}},
      {"encoder caps at 99", mapping(MidiSource::cc(2), vertical), {0xB0, 2, 63}, {90, 0}, {99, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessorRig rig;
    // Walk the bank to the starting position with the encoders themselves.
    rig.map(mapping(MidiSource::cc(100), vertical));
    rig.map(mapping(MidiSource::cc(101), horizontal));
    for (std::uint32_t r = c.before.row; r > 0; r -= std::min(r, 63u))
      rig.receive({0xB0, 100, static_cast<std::uint8_t>(std::min(r, 63u))});
    for (std::uint32_t col = c.before.column; col > 0; col -= std::min(col, 63u))
      rig.receive({0xB0, 101, static_cast<std::uint8_t>(std::min(col, 63u))});
    RecordingApplier warmup;
    rig.midi->process_events(120.0f, warmup);
    ASSERT_EQ(rig.midi->bank_offset(kPort), c.before);
    (void)rig.midi->take_bank_changed();

    rig.map(c.mapping);
    rig.receive(c.message);
    RecordingApplier apply;
    rig.midi->process_events(120.0f, apply);
    EXPECT_EQ(rig.midi->bank_offset(kPort), c.after);
    EXPECT_TRUE(rig.midi->take_bank_changed());
    EXPECT_FALSE(rig.midi->take_bank_changed());
    EXPECT_TRUE(apply.applied.empty());
    EXPECT_TRUE(rig.seq->sent().empty()) << "bank moves are not echoed";
  }

  ProcessorRig rig;
  rig.map(mapping(MidiSource::cc(100), vertical));
  rig.map(mapping(MidiSource::cc(101), horizontal));
  rig.map(mapping(MidiSource::note(3), target::ClipCell{0, 3}));
  rig.receive({0xB0, 100, 1});
  rig.receive({0xB0, 101, 8});
  rig.receive({0x90, 3, 100});
  rig.receive({0x80, 3, 0});
  RecordingApplier apply;
  rig.midi->process_events(120.0f, apply);
  ASSERT_EQ(apply.applied.size(), 1u);
  EXPECT_EQ(apply.applied[0], (Applied{target::ClipCell{1, 11}, true, 1.0f}));
  EXPECT_EQ(rig.midi->bank_offset("Nobody 1:0"), BankOffset{});
}

TEST(MidiProcessor, EachAppliedControlIsEchoedInItsRange) {
  struct Case {
    std::string what;
    MidiMapping mapping;
    Bytes message;
    std::optional<float> current;  // what the applier shows after applying
    std::vector<FakeSeq::Sent> sent;
  };
  const std::vector<Case> cases = {
      {"0.5 in (0, 0.5) is the top",
       mapping(MidiSource::cc(9), kMacro, 2, {0.0f, 0.5f}),
       {0xB2, 9, 127},
       0.5f,
       {{kPort, {0xB2, 9, 127}}}},
      {"equal ends give 0",
       mapping(MidiSource::cc(9), kMacro, 2, {0.3f, 0.3f}),
       {0xB2, 9, 127},
       0.3f,
       {{kPort, {0xB2, 9, 0}}}},
      {"any channel echoes on channel 1",
       mapping(MidiSource::cc(9), kMacro, std::nullopt),
       {0xB5, 9, 64},
       64.0f / 127.0f,
       {{kPort, {0xB0, 9, 64}}}},
      {"a note lights full or off",
       mapping(MidiSource::note(9), kBlackout, 1),
       {0x91, 9, 3},
       1.0f,
       {{kPort, {0x91, 9, 127}}}},
      {"no current value, no echo", mapping(MidiSource::cc(9), kMacro), {0xB0, 9, 3}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessorRig rig;
    rig.map(c.mapping);
    rig.receive(c.message);
    struct Fixed final : ControlApplier {
      std::optional<float> current;
      void process(const ControlTarget&, bool, float) override {}
      std::optional<float> current_value(const ControlTarget&) const override { return current; }
      std::optional<std::size_t> step_count(const ControlTarget&) const override { return std::nullopt; }
    } apply;
    apply.current = c.current;
    rig.midi->process_events(120.0f, apply);
    EXPECT_EQ(rig.seq->sent(), c.sent);
  }
}

TEST(MidiProcessor, NothingQueuedGivesNothingAndLogsNothing) {
  LogCapture log("trace");
  ProcessorRig rig;
  rig.map(mapping(MidiSource::cc(9), kMacro));
  const std::size_t before = log.lines().size();
  RecordingApplier apply;
  EXPECT_FALSE(rig.midi->process_events(120.0f, apply));
  EXPECT_TRUE(rig.midi->process_events(ControlStateView{}).empty());
  EXPECT_EQ(log.lines().size(), before);
  rig.receive({0xB0, 9, 1});
  rig.receive({0xB0, 10, 1});
  EXPECT_TRUE(rig.midi->process_events(120.0f, apply));
  EXPECT_EQ(log.count("[MIDI] Processing 1 matched events"), 1u);
}

TEST(MidiProcessor, EnableListsKeepOneEntryPerName) {
  std::vector<std::string> list = {"a", "b"};
  MidiProcessor::toggle_port(list, "a", true);
  MidiProcessor::toggle_port(list, "c", true);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "c"}));
  list.push_back("a");
  MidiProcessor::toggle_port(list, "a", false);
  EXPECT_EQ(list, (std::vector<std::string>{"b", "c"}));
}

// Clock pulses carry the instant the handler stamped on arrival: here a
// clock the test moves, so the estimate never depends on when the test runs.
class MidiClock : public ::testing::Test {
 protected:
  using Instant = ::quorvexia::dac::Instant;
  Instant t = Instant{} + std::chrono::seconds(100);
  ProcessorRig rig{[this] { return t; }};

  MidiClock() {
    rig.midi->set_clock_port_enabled(kPort, true);
    rig.midi->input().update_connections();
  }
  void send(std::uint8_t status, const std::string& port = kPort) { rig.receive({status}, port); }
  void pulses(int n, double ms, const std::string& port = kPort) {
    for (int i = 0; i < n; ++i) {
      t += std::chrono::duration_cast<::quorvexia::dac::Duration>(
          std::chrono::duration<double, std::milli>(ms));
      send(0xF8, port);
    }
  }
  struct Kinds {
    int resync = 0;
    int set = 0;
    float bpm = 0.0f;
  };
  Kinds tick() {
    Kinds k;
    for (const auto& c : rig.midi->process_clock_events()) {
      const auto* control = std::get_if<PipelineCommand::Control>(&c.value);
      if (!control) continue;
      if (std::holds_alternative<ControlCommand::ResyncBeat>(control->command.value)) ++k.resync;
      if (const auto* set = std::get_if<ControlCommand::SetBpm>(&control->command.value)) {
        ++k.set;
        k.bpm = set->bpm;
      }
    }
    return k;
  }
};

constexpr double kPulse120 = 60000.0 / (120.0 * 24.0);  // 20.833 ms

TEST_F(MidiClock, SevenPulsesAfterStartGiveTheTempo) {
  send(0xFA);
  pulses(6, kPulse120);
  auto first = tick();
  EXPECT_EQ(first.resync, 1);
  EXPECT_EQ(first.set, 0) << "six pulses are five intervals";
  pulses(1, kPulse120);
  auto second = tick();
  EXPECT_EQ(second.resync, 0);
  ASSERT_EQ(second.set, 1);
  EXPECT_NEAR(second.bpm, 120.0f, 1e-3f);
  pulses(30, kPulse120);
  EXPECT_EQ(tick().set, 0) << "an unchanged leader sends nothing more";
}

TEST_F(MidiClock, ANewTempoNeedsHalfABeatPerMinute) {
  send(0xFA);
  pulses(25, kPulse120);
  ASSERT_EQ(tick().set, 1);
  pulses(24, 60000.0 / (120.4 * 24.0));
  EXPECT_EQ(tick().set, 0);
  pulses(24, 60000.0 / (120.5 * 24.0));
  const auto moved = tick();
  ASSERT_EQ(moved.set, 1);
  EXPECT_NEAR(moved.bpm, 120.5f, 1e-3f);
}

TEST_F(MidiClock, APauseIsNotAnIntervalButTheNextPulseCountsFromIt) {
  send(0xFA);
  pulses(3, kPulse120);
  pulses(1, 600.0);  // not stored
  pulses(4, kPulse120);
  // Two intervals before the pause and four after it: six, all at 120.
  const auto after = tick();
  ASSERT_EQ(after.set, 1);
  EXPECT_NEAR(after.bpm, 120.0f, 1e-3f);
}

TEST_F(MidiClock, StopThenContinueKeepsTheIntervalsStopThenStartEmptiesThem) {
  send(0xFA);
  pulses(5, kPulse120);  // four intervals
  tick();
  send(0xFC);
  send(0xFB);
  pulses(2, kPulse120);  // six intervals
  auto resumed = tick();
  EXPECT_EQ(resumed.resync, 1);
  EXPECT_EQ(resumed.set, 1);

  send(0xFC);
  EXPECT_EQ(tick().resync, 0);
  send(0xFA);
  pulses(6, 60000.0 / (100.0 * 24.0));  // five intervals after the Start
  auto restarted = tick();
  EXPECT_EQ(restarted.resync, 1);
  EXPECT_EQ(restarted.set, 0) << "the intervals before the Start are gone";
  pulses(1, 60000.0 / (100.0 * 24.0));
  const auto slower = tick();
  ASSERT_EQ(slower.set, 1);
  EXPECT_NEAR(slower.bpm, 100.0f, 1e-3f);
}

TEST_F(MidiClock, OnlyClockPortsMoveTheClockButInputPortsPassTimecode) {
  const std::string other = "Keys:Keys 1 30:0";
  send(0xFA, other);
  pulses(10, kPulse120, other);
  const auto ignored = tick();
  EXPECT_EQ(ignored.resync + ignored.set, 0);
  EXPECT_FALSE(rig.midi->estimated_bpm());

  rig.receive({0xF1, 0x25}, other);
  rig.receive({0xF1, 0x25}, kPort);
  rig.receive({0xF1, 0x25}, "Stranger 1:0");
  std::vector<sync::MtcEvent> mtc;
  rig.midi->drain_mtc_events(mtc);
  ASSERT_EQ(mtc.size(), 1u) << "a clock port's timecode passes";
  EXPECT_EQ(mtc[0].port, kPort);
  EXPECT_EQ(mtc[0].received_at, t);

  rig.midi->set_input_port_enabled(other, true);
  rig.receive({0xF1, 0x25}, other);
  mtc.clear();
  rig.midi->drain_mtc_events(mtc);
  ASSERT_EQ(mtc.size(), 1u);
  EXPECT_EQ(mtc[0].port, other);
}

}  // namespace
}  // namespace quorvexia::runtime
