// The MIDI input handler on the in-memory sequencer: what each message
// becomes, the bounds of the queues, and the connections the enable lists
// ask for.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "runtime/midi/handler.hpp"
#include "support/fake_seq.hpp"
#include "support/log_capture.hpp"

namespace quorvexia::runtime {
namespace {

using engine::graph::MidiInputSource;
using engine::graph::MidiKey;
using testing::FakeSeq;
using testing::LogCapture;
using Bytes = std::vector<std::uint8_t>;

const std::string kPad = "Pad:Pad MIDI 1 24:0";
const std::string kKeys = "Keys:Keys MIDI 1 28:0";

struct InputRig {
  std::shared_ptr<FakeSeq> seq = std::make_shared<FakeSeq>();
  std::unique_ptr<MidiHandler> handler;
  InputRig() {
    seq->add(FakeSeq::device("Pad", "Pad MIDI 1", 24));
    seq->add(FakeSeq::device("Keys", "Keys MIDI 1", 28));
    handler = std::make_unique<MidiHandler>(seq, std::make_unique<RealInputScanner>(seq));
  }
  void play(const std::string& port, Bytes bytes) {
    seq->play(port, std::move(bytes));
    seq->settle();
  }
};

TEST(MidiHandler, EachMessageBecomesItsRecordsAndLines) {
  struct Case {
    Bytes bytes;
    std::optional<MidiEventType> pending;  // the queued event's kind
    std::optional<float> table;            // value of the key (source, 0, bytes[1])
    bool learn_moves;
    std::size_t clock = 0;
    std::size_t timecode = 0;
    std::string line;  // a line that must be logged
  };
  const std::vector<Case> cases = {
      {{0x90, 0x40, 0x00}, MidiEventType::NoteOff, 0.0f, false, 0, 0, "type=NoteOff number=64 value=0"},
      {{0x90, 0x40, 0x64},
       MidiEventType::NoteOn,
       100.0f / 127.0f,
       true,
       0,
       0,
       "type=NoteOn number=64 value=100"},
      {{0x80, 0x40, 0x40}, MidiEventType::NoteOff, 0.0f, false, 0, 0, "type=NoteOff"},
      {{0xB0, 0x10, 0x7F}, MidiEventType::Cc, 1.0f, true, 0, 0, "type=Cc number=16 value=127"},
      {{0xB0, 0x10, 0x00}, MidiEventType::Cc, 0.0f, true, 0, 0, "value=0.000 seq=2 entries=2"},
      {{0xC0, 0x05}, std::nullopt, std::nullopt, false, 0, 0, "[MIDI] Short message (2 bytes): [C0, 05]"},
      {{0xE0, 0x00, 0x40},
       std::nullopt,
       std::nullopt,
       false,
       0,
       0,
       "[MIDI] Unknown message type 0xE0 (raw: [E0, 00, 40])"},
      {{0xF8}, std::nullopt, std::nullopt, false, 1, 0, ""},
      {{0xFA}, std::nullopt, std::nullopt, false, 1, 0, "[MIDI] Received Start"},
      {{0xFE}, std::nullopt, std::nullopt, false, 0, 0, ""},
      {{0xF9}, std::nullopt, std::nullopt, false, 0, 0, ""},
      {{0xF1, 0x25}, std::nullopt, std::nullopt, false, 0, 1, ""},
      {{}, std::nullopt, std::nullopt, false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    LogCapture log("quorvexia_runtime::midi=debug");
    MidiInputShared shared;
    shared.record("P", {{0xB0, 0x01, 0x02}});  // a learn event to keep or replace
    const auto before = shared.learn_event();
    shared.record("P", c.bytes);

    std::vector<MidiEvent> pending;
    shared.take_pending(pending);
    ASSERT_EQ(pending.size(), c.pending ? 2u : 1u);
    if (c.pending) {
      EXPECT_EQ(pending[1].type, *c.pending);
      EXPECT_EQ(pending[1].port, "P");
      EXPECT_EQ(pending[1].sequence, 2u);
    }
    auto table = shared.snapshot();
    if (c.table) {
      const auto source = *c.pending == MidiEventType::Cc ? MidiInputSource::Cc : MidiInputSource::Note;
      ASSERT_TRUE(table->contains(MidiKey{source, 0, c.bytes[1]}));
      EXPECT_FLOAT_EQ(table->at(MidiKey{source, 0, c.bytes[1]}).value, *c.table);
      EXPECT_EQ(table->at(MidiKey{source, 0, c.bytes[1]}).seq, 2u);
    } else {
      EXPECT_EQ(table->size(), 1u);
    }
    const auto learn = shared.learn_event();
    if (c.learn_moves) {
      ASSERT_TRUE(learn);
      EXPECT_EQ(learn->sequence, 2u);
      EXPECT_EQ(learn->number, c.bytes[1]);
    } else {
      EXPECT_EQ(learn, before);
    }
    std::vector<MidiClockEvent> clock;
    shared.take_clock(clock);
    EXPECT_EQ(clock.size(), c.clock);
    std::vector<sync::MtcEvent> timecode;
    shared.take_timecode(timecode);
    EXPECT_EQ(timecode.size(), c.timecode);
    if (!c.line.empty()) {
      EXPECT_EQ(log.count(c.line), 1u) << c.line;
    }
    EXPECT_EQ(log.count("[MIDI] Received Clock"), 0u);
  }
}

TEST(MidiHandler, PendingQueueLosesTheNewestButTheTableAndLogKeepIt) {
  LogCapture log("warn");
  MidiInputShared shared;
  for (int i = 0; i < 1000; ++i) shared.record("P", {{0xB0, 0x07, 0x01}});
  shared.record("P", {{0xB0, 0x08, 0x7F}});
  EXPECT_EQ(log.count("[MIDI] Event queue full (1000 events), dropping event"), 1u);
  std::vector<MidiEvent> pending;
  shared.take_pending(pending);
  ASSERT_EQ(pending.size(), 1000u);
  EXPECT_EQ(pending.back().number, 7);
  EXPECT_FLOAT_EQ(shared.snapshot()->at(MidiKey{MidiInputSource::Cc, 0, 8}).value, 1.0f);
  EXPECT_EQ(shared.recent_events()->back().number, 8);
  EXPECT_EQ(shared.recent_events()->back().sequence, 1001u);
}

TEST(MidiHandler, RecentLogKeepsTheNewest256WithTheirNumbers) {
  MidiInputShared shared;
  for (int i = 0; i < 100; ++i) shared.record("P", {{0xB0, 0x07, 0x01}});
  const auto first = shared.recent_events();
  EXPECT_EQ(first->size(), 100u);
  EXPECT_EQ(shared.recent_events(), first) << "readers between two events share one copy";
  for (int i = 0; i < 200; ++i) shared.record("P", {{0xB0, 0x07, 0x01}});
  const auto recent = shared.recent_events();
  ASSERT_EQ(recent->size(), 256u);
  EXPECT_EQ(recent->front().sequence, 45u);
  EXPECT_EQ(recent->back().sequence, 300u);
  for (std::size_t i = 1; i < recent->size(); ++i)
    EXPECT_EQ((*recent)[i].sequence, (*recent)[i - 1].sequence + 1);
  EXPECT_EQ(first->size(), 100u) << "a copy handed out never changes";
}

TEST(MidiHandler, ClockAndTimecodeQueuesLoseTheNewestSilently) {
  LogCapture log("trace");
  MidiInputShared shared;
  for (int i = 0; i < 5001; ++i) shared.record("P", {{0xF8}});
  for (int i = 0; i < 5001; ++i) shared.record("P", {{0xF1, 0x25}});
  std::vector<MidiClockEvent> clock;
  shared.take_clock(clock);
  EXPECT_EQ(clock.size(), 5000u);
  std::vector<sync::MtcEvent> timecode;
  shared.take_timecode(timecode);
  EXPECT_EQ(timecode.size(), 5000u);
  for (const auto& line : log.lines()) EXPECT_EQ(line.level < engine::log::Level::Warn, true) << line.message;
}

// Four ports flood while the show side drains: every event is either taken
// or reported lost, and the table ends with each port's last value.
TEST(MidiInputThreads, ReaderThreadsFloodWhileTheShowSideDrains) {
  LogCapture log("warn");
  MidiInputShared shared;
  constexpr int kPerThread = 3000;
  std::atomic<int> done{0};
  std::vector<std::jthread> readers;
  for (std::uint8_t ch = 0; ch < 4; ++ch) {
    readers.emplace_back([&, ch] {
      const std::string port = "Port " + std::to_string(ch);
      for (int i = 0; i < kPerThread; ++i) {
        shared.record(port,
                      {{static_cast<std::uint8_t>(0xB0 | ch), 0x01, static_cast<std::uint8_t>(i % 128)}});
        if (i % 7 == 0) shared.record(port, {{0xF8}});
      }
      shared.record(port, {{static_cast<std::uint8_t>(0xB0 | ch), 0x01, 0x7F}});
      done.fetch_add(1);
    });
  }
  std::vector<MidiEvent> taken;
  std::vector<MidiClockEvent> clock;
  std::uint64_t last_seq = 0;
  while (done.load() < 4) {
    shared.take_pending(taken);
    shared.take_clock(clock);
    for (const MidiEvent& e : *shared.recent_events()) last_seq = std::max(last_seq, e.sequence);
    (void)shared.snapshot();
  }
  readers.clear();
  shared.take_pending(taken);
  const std::size_t lost = log.count("Event queue full");
  EXPECT_EQ(taken.size() + lost, 4u * (kPerThread + 1));
  EXPECT_EQ(shared.latest_seq(), 4u * (kPerThread + 1));
  const auto table = shared.snapshot();
  for (std::uint8_t ch = 0; ch < 4; ++ch)
    EXPECT_FLOAT_EQ(table->at(MidiKey{MidiInputSource::Cc, ch, 1}).value, 1.0f);
  EXPECT_EQ(shared.recent_events()->back().sequence, 4u * (kPerThread + 1));
}

TEST(MidiHandler, ConnectionsFollowBothEnableLists) {
  LogCapture log("info");
  InputRig rig;
  auto& h = *rig.handler;
  ASSERT_EQ(h.devices.size(), 2u);
  EXPECT_EQ(h.devices[0].name, kPad);

  h.input_enabled = {kPad};
  h.clock_enabled = {kPad};
  h.update_connections();
  EXPECT_EQ(rig.seq->listeners(kPad), 1u);
  EXPECT_EQ(h.connected_ports(), std::vector<std::string>{kPad});
  EXPECT_EQ(log.count("[MIDI INPUT] Connecting to port '" + kPad + "'"), 1u);
  EXPECT_EQ(log.count("Connected to MIDI port: " + kPad), 1u);

  h.input_enabled.clear();
  h.update_connections();
  EXPECT_EQ(rig.seq->listeners(kPad), 1u) << "still a clock source";
  h.clock_enabled.clear();
  h.update_connections();
  EXPECT_EQ(rig.seq->listeners(kPad), 0u);
  EXPECT_EQ(log.count("Disconnecting from MIDI port: " + kPad), 1u);
  EXPECT_EQ(log.count("[MIDI INPUT] update connections input_enabled=[] clock_enabled=[\"" + kPad +
                      "\"] connected=[\"" + kPad + "\"]"),
            1u);
}

TEST(MidiHandler, AMissingPortIsRetriedAndReportedEveryTime) {
  LogCapture log("warn");
  InputRig rig;
  rig.handler->input_enabled = {"X"};
  rig.handler->update_connections();
  rig.handler->update_connections();
  EXPECT_EQ(log.count("Failed to connect to MIDI port 'X': Port 'X' not found"), 2u);
  EXPECT_TRUE(rig.handler->connected_ports().empty());
}

TEST(MidiHandler, PlayedMessagesArriveAndAVanishedPortIsClosedAsStale) {
  LogCapture log("info");
  InputRig rig;
  auto& h = *rig.handler;
  h.input_enabled = {kPad, kKeys};
  h.update_connections();
  rig.play(kPad, {0xB0, 0x10, 0x7F});
  rig.play(kKeys, {0x91, 0x24, 0x40});
  std::vector<MidiEvent> pending;
  h.shared().take_pending(pending);
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0], (MidiEvent{kPad, MidiEventType::Cc, 0, 0x10, 0x7F, 1}));
  EXPECT_EQ(pending[1], (MidiEvent{kKeys, MidiEventType::NoteOn, 1, 0x24, 0x40, 2}));

  rig.seq->remove(kKeys);
  EXPECT_EQ(rig.seq->listeners(kKeys), 1u) << "a device that vanished stays connected until a rescan";
  h.refresh_devices();
  EXPECT_EQ(rig.seq->listeners(kKeys), 0u);
  EXPECT_EQ(h.connected_ports(), std::vector<std::string>{kPad});
  EXPECT_EQ(log.count("Removing stale MIDI input connection: " + kKeys), 1u);
  EXPECT_EQ(h.input_enabled.size(), 2u) << "a rescan leaves the enable lists alone";
}

TEST(MidiHandler, AScanWithoutASequencerFindsNothingAndDropsEveryConnection) {
  LogCapture log("warn");
  InputRig rig;
  rig.handler->input_enabled = {kPad};
  rig.handler->update_connections();
  rig.seq->fail_clients(true);
  rig.handler->refresh_devices();
  EXPECT_TRUE(rig.handler->devices.empty());
  EXPECT_TRUE(rig.handler->connected_ports().empty());
  EXPECT_EQ(log.count("Failed to create MIDI input for scanning: No such file or directory"), 1u);
}

TEST(MidiHandler, ScanKeepsReadableMidiPortsOnly) {
  auto seq = std::make_shared<FakeSeq>();
  seq->add(FakeSeq::device("Pad", "Pad MIDI 1", 24));
  auto write_only = FakeSeq::device("Synth", "In", 30);
  write_only.capability = kSeqCapWrite | kSeqCapSubsWrite;
  seq->add(write_only);
  auto no_subscribe = FakeSeq::device("Odd", "Out", 31);
  no_subscribe.capability = kSeqCapRead;
  seq->add(no_subscribe);
  auto not_midi = FakeSeq::device("System", "Timer", 0);
  not_midi.type = 0;
  seq->add(not_midi);
  auto app = FakeSeq::device("App", "Out", 129, 2);
  app.type = kSeqTypeApplication;
  seq->add(app);
  EXPECT_EQ(RealInputScanner(seq).scan(),
            (std::vector<MidiDevice>{{"Pad:Pad MIDI 1 24:0"}, {"App:Out 129:2"}}));
  EXPECT_EQ(RealOutputScanner(seq).scan(),
            (std::vector<MidiDevice>{{"Pad:Pad MIDI 1 24:0"}, {"Synth:In 30:0"}, {"App:Out 129:2"}}));
}

// The kernel's sequencer, where the machine has none: the scan reports why
// and finds nothing.
TEST(MidiAlsaBackend, ScanWithoutTheSequencerFindsNothing) {
  if (std::filesystem::exists("/dev/snd/seq")) GTEST_SKIP() << "the sequencer is present here";
  LogCapture log("warn");
  auto backend = make_alsa_seq_backend();
  EXPECT_TRUE(RealInputScanner(backend).scan().empty());
  EXPECT_TRUE(RealOutputScanner(backend).scan().empty());
  EXPECT_EQ(log.count("Failed to create MIDI input for scanning: "), 1u);
  EXPECT_EQ(log.count("Failed to create MIDI output for scanning: "), 1u);
  MidiHandler handler(backend, std::make_unique<RealInputScanner>(backend));
  handler.input_enabled = {"Pad:Pad MIDI 1 24:0"};
  handler.update_connections();
  EXPECT_EQ(log.count("Failed to connect to MIDI port 'Pad:Pad MIDI 1 24:0': Failed to create MIDI input: "), 1u);
}

}  // namespace
}  // namespace quorvexia::runtime
