// The MIDI output handler on the in-memory sequencer: the bytes of a send,
// which connection a name reaches, and the names a connection pass returns.

#include <gtest/gtest.h>

#include "runtime/midi/output.hpp"
#include "support/fake_seq.hpp"
#include "support/log_capture.hpp"

namespace quorvexia::runtime {
namespace {

using testing::FakeSeq;
using testing::LogCapture;
using Sent = FakeSeq::Sent;

const std::string kPad24 = "Launchpad X:Launchpad X MIDI 1 24:0";
const std::string kPad28 = "Launchpad X:Launchpad X MIDI 1 28:0";

struct OutputRig {
  std::shared_ptr<FakeSeq> seq = std::make_shared<FakeSeq>();
  std::unique_ptr<MidiOutputHandler> out;
  explicit OutputRig(std::vector<SeqPortInfo> ports) {
    for (auto& p : ports) seq->add(std::move(p));
    out = std::make_unique<MidiOutputHandler>(seq, std::make_unique<RealOutputScanner>(seq));
  }
};

TEST(MidiOutput, SendCcMasksTheBytesAndLogsTheNumbersAsPassed) {
  LogCapture log("debug");
  OutputRig rig({FakeSeq::device("Launchpad X", "Launchpad X MIDI 1", 24)});
  rig.out->output_enabled = {kPad24};
  EXPECT_EQ(rig.out->update_connections(), std::vector<std::string>{kPad24});
  rig.out->send_cc(kPad24, 17, 200, 130);
  rig.out->send_note(kPad24, 2, 0x40, 0);
  EXPECT_EQ(rig.seq->sent(), (std::vector<Sent>{{kPad24, {0xB1, 0x48, 0x02}}, {kPad24, {0x92, 0x40, 0x00}}}));
  EXPECT_EQ(log.count("[MIDI OUT] Sent CC 200 val 130 ch 17 to '" + kPad24 + "'"), 1u);
  EXPECT_EQ(log.count("[MIDI OUT] Sent Note 64 vel 0 ch 2 to '" + kPad24 + "'"), 1u);
}

TEST(MidiOutput, WhichConnectionANameReaches) {
  // Ports of the form "<client>:<port> <id>:0".
  const auto port = [](std::string client, int id) {
    return FakeSeq::device(client, client + " MIDI 1", id);
  };
  const auto name = [](std::string client, int id) {
    return client + ":" + client + " MIDI 1 " + std::to_string(id) + ":0";
  };
  struct Row {
    std::string what;
    std::vector<std::pair<std::string, int>> ports;
    std::string requested;
    std::optional<std::string> reached;
  };
  const std::vector<Row> rows = {
      {"exact name wins over a prefix match",
       {{"Launchpad X", 24}, {"Launchpad X", 28}},
       name("Launchpad X", 28),
       name("Launchpad X", 28)},
      {"other client number", {{"Launchpad X", 28}}, name("Launchpad X", 24), name("Launchpad X", 28)},
      {"nine equal leading characters", {{"ABCDEFGHIz", 28}}, name("ABCDEFGHIy", 28), std::nullopt},
      {"ten equal leading characters",
       {{"ABCDEFGHIJz", 28}},
       name("ABCDEFGHIJy", 28),
       name("ABCDEFGHIJz", 28)},
      {"no connection at all", {}, name("Launchpad X", 24), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<SeqPortInfo> ports;
    std::vector<std::string> enabled;
    for (const auto& [client, id] : row.ports) {
      ports.push_back(port(client, id));
      enabled.push_back(name(client, id));
    }
    OutputRig rig(ports);
    rig.out->output_enabled = enabled;
    rig.out->update_connections();
    EXPECT_EQ(rig.out->send_message(row.requested, {0xB0, 1, 2}), row.reached.has_value());
    const auto sent = rig.seq->sent();
    if (row.reached) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].port, *row.reached);
    } else {
      EXPECT_TRUE(sent.empty());
    }
  }
}

TEST(MidiOutput, ANearMatchIsRememberedUntilTheNextConnectionPass) {
  LogCapture log("debug");
  OutputRig rig({FakeSeq::device("Launchpad X", "Launchpad X MIDI 1", 28)});
  rig.out->output_enabled = {kPad28};
  rig.out->update_connections();
  EXPECT_TRUE(rig.out->send_message(kPad24, {0xB0, 1, 2}));
  EXPECT_TRUE(rig.out->send_message(kPad24, {0xB0, 1, 3}));
  EXPECT_EQ(log.count("[MIDI OUT] Using fuzzy match: '" + kPad24 + "' -> '" + kPad28 + "'"), 1u)
      << "the second send used the remembered pair";
  rig.out->update_connections();
  EXPECT_TRUE(rig.out->send_message(kPad24, {0xB0, 1, 4}));
  EXPECT_EQ(log.count("[MIDI OUT] Using fuzzy match"), 2u) << "searched again after the connection pass";
}

TEST(MidiOutput, ConnectionPassesReturnOnlyNewNames) {
  LogCapture log("info");
  OutputRig rig({FakeSeq::device("A", "A out", 20), FakeSeq::device("B", "B out", 21)});
  const std::string a = "A:A out 20:0", b = "B:B out 21:0";
  rig.out->output_enabled = {a};
  EXPECT_EQ(rig.out->update_connections(), std::vector<std::string>{a});
  EXPECT_TRUE(rig.out->update_connections().empty());
  rig.out->output_enabled = {a, b, "Gone:Gone 1 99:0"};
  EXPECT_EQ(rig.out->update_connections(), std::vector<std::string>{b});
  EXPECT_EQ(log.count("Failed to connect to MIDI output port 'Gone:Gone 1 99:0'"), 1u);

  rig.out->output_enabled = {b};
  rig.out->update_connections();
  EXPECT_EQ(rig.out->connected_ports(), std::vector<std::string>{b});
  EXPECT_EQ(log.count("Disconnecting from MIDI output port: " + a), 1u);

  rig.seq->remove(b);
  rig.out->refresh_devices();
  EXPECT_TRUE(rig.out->connected_ports().empty());
  EXPECT_EQ(log.count("Removing stale MIDI output connection: " + b), 1u);
}

TEST(MidiOutput, LeadingCharactersCountWholeCharacters) {
  EXPECT_EQ(common_leading_chars("ÄÖÜ 1", "ÄÖÜ 2"), 4u);
  EXPECT_EQ(common_leading_chars("Ä", "Ö"), 0u) << "same first byte, different character";
  EXPECT_EQ(common_leading_chars("abc", "abcdef"), 3u);
}

}  // namespace
}  // namespace quorvexia::runtime
