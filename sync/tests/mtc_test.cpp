// MIDI Time Code messages, the per-port assembly of quarter frames and the
// manager's port lock, on hand-made byte sequences and instants.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "sync/mtc/mtc.hpp"

namespace mtc_test {

using namespace std::chrono_literals;
using quorvexia::dac::Instant;
using quorvexia::engine::FrameRate;
using namespace quorvexia::sync;

using Bytes = std::vector<std::uint8_t>;

MtcMessage message(const Bytes& b) {
  const auto m = MtcMessage::from_bytes(b);
  EXPECT_TRUE(m);
  return m.value_or(MtcMessage{});
}

// The eight quarter frames that send the labels at the rate code, piece 0
// first, as a running sender would.
std::vector<MtcMessage> quarter_frames(unsigned h, unsigned m, unsigned s, unsigned f, unsigned code) {
  const unsigned values[8] = {f & 0xFu, (f >> 4) & 1u, s & 0xFu, (s >> 4) & 3u,
                              m & 0xFu, (m >> 4) & 3u, h & 0xFu, ((h >> 4) & 1u) | (code << 1)};
  std::vector<MtcMessage> out;
  for (unsigned piece = 0; piece < 8; ++piece)
    out.push_back(message({0xF1, static_cast<std::uint8_t>((piece << 4) | values[piece])}));
  return out;
}

MtcMessage full_frame(std::uint8_t hr, std::uint8_t mn, std::uint8_t sc, std::uint8_t fr) {
  return message({0xF0, 0x7F, 0x7F, 0x01, 0x01, hr, mn, sc, fr, 0xF7});
}

// Feeds the messages one by one and returns what the last one gave.
std::optional<MtcPosition> feed(MtcDecoder& d, const std::vector<MtcMessage>& ms) {
  std::optional<MtcPosition> last;
  for (const auto& m : ms) last = d.process_message(m);
  return last;
}

TEST(MtcMessage, RecognisesOnlyTheTwoTimeCodeForms) {
  struct Case {
    Bytes bytes;
    bool full;
    bool quarter;
  };
  const Case cases[] = {
      {{0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x61, 0, 0, 0, 0xF7}, true, false},
      {{0xF0, 0x7F, 0x05, 0x01, 0x01, 0x61, 0, 0, 0, 0xF7}, true, false},  // any device id
      {{0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x61, 0, 0, 0, 0xF7}, false, false},
      {{0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x61, 0, 0, 0, 0xF0}, false, false},
      {{0xF0, 0x7E, 0x7F, 0x01, 0x01, 0x61, 0, 0, 0, 0xF7}, false, false},
      {{0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x61, 0, 0, 0xF7}, false, false},
      {{0xF1, 0x20, 0x00}, false, false},
      {{0xF1}, false, false},
      {{0xF2, 0x20}, false, false},
      {{}, false, false},
      {{0xF1, 0x80}, false, true},
      {{0xF1, 0x23}, false, true},
  };
  for (const auto& c : cases) {
    const auto m = MtcMessage::from_bytes(c.bytes);
    EXPECT_EQ(m && std::holds_alternative<MtcFullFrame>(m->kind), c.full) << c.bytes.size();
    EXPECT_EQ(m && std::holds_alternative<MtcQuarterFrame>(m->kind), c.quarter) << c.bytes.size();
  }
  MtcDecoder d;
  EXPECT_FALSE(d.process_message(message({0xF1, 0x80})));
  EXPECT_FALSE(d.last_piece);
}

TEST(MtcDecoder, FullFramesGiveTheirTimeAtTheirRateOrNothing) {
  struct Case {
    std::uint8_t hr, mn, sc, fr;
    std::optional<TimecodePosition> want;
  };
  const Case cases[] = {
      {0x61, 0, 0, 0, TimecodePosition{108000, FrameRate::Fps30NonDrop}},
      {0x41, 1, 0, 0, std::nullopt},  // a label drop-frame skips
      {0x41, 1, 0, 1, std::nullopt},
      {0x41, 1, 0, 2, TimecodePosition{107892 + 1800, FrameRate::Fps2997DropFrame}},
      {0x40, 10, 0, 0, TimecodePosition{17982, FrameRate::Fps2997DropFrame}},
      {0x17, 59, 59, 23, TimecodePosition{2073599, FrameRate::Fps24}},
      {0x00, 0, 0, 24, std::nullopt},
      {0x20, 0, 0, 24, TimecodePosition{24, FrameRate::Fps25}},
      {0x38, 0, 0, 0, std::nullopt},  // hour 24
      {0x60, 60, 0, 0, std::nullopt},
      {0x60, 0, 60, 0, std::nullopt},
      {0x60, 0, 0, 30, std::nullopt},
  };
  for (const auto& c : cases) {
    MtcDecoder d;
    const auto r = d.process_message(full_frame(c.hr, c.mn, c.sc, c.fr));
    if (!c.want) {
      EXPECT_FALSE(r) << int(c.hr) << ' ' << int(c.mn) << ' ' << int(c.sc) << ' ' << int(c.fr);
      continue;
    }
    ASSERT_TRUE(r) << int(c.hr);
    EXPECT_EQ(*r, (MtcPosition{*c.want, true}));
  }
}

TEST(MtcDecoder, AssemblesForwardCyclesTwoFramesOnAndStartsOverWhenOneBreaks) {
  MtcDecoder d;
  auto cycle = quarter_frames(0, 0, 10, 0, 1);
  for (std::size_t i = 0; i + 1 < cycle.size(); ++i) EXPECT_FALSE(d.process_message(cycle[i])) << i;
  // A locate in the middle of nothing disturbs the assembly.
  EXPECT_TRUE(d.process_message(full_frame(0x20, 0, 0, 0)));
  EXPECT_EQ(d.process_message(cycle[7]), (MtcPosition{{252, FrameRate::Fps25}, false}));
  // The last frames of the day keep the day's last frame.
  EXPECT_EQ(feed(d, quarter_frames(23, 59, 59, 24, 1)), (MtcPosition{{2159999, FrameRate::Fps25}, false}));

  MtcDecoder broken;  // every piece is held from a first cycle when piece 3 goes missing
  EXPECT_TRUE(feed(broken, quarter_frames(1, 2, 3, 2, 3)));
  const auto next = quarter_frames(1, 2, 3, 4, 3);
  for (const int i : {0, 1, 2, 4, 5, 6, 7}) EXPECT_FALSE(broken.process_message(next[std::size_t(i)])) << i;
  EXPECT_EQ(feed(broken, next), (MtcPosition{{111694 + 2, FrameRate::Fps30NonDrop}, false}));

  MtcDecoder backwards;
  for (int i = 7; i >= 0; --i) EXPECT_FALSE(backwards.process_message(next[std::size_t(i)])) << i;
  for (int i = 7; i >= 0; --i) EXPECT_FALSE(backwards.process_message(next[std::size_t(i)])) << i;

  MtcDecoder skipped;  // a drop-frame label that does not exist
  EXPECT_FALSE(feed(skipped, quarter_frames(0, 1, 0, 0, 2)));
  EXPECT_EQ(feed(skipped, quarter_frames(0, 1, 0, 2, 2)), (MtcPosition{{1802, FrameRate::Fps2997DropFrame}, false}));
}

TEST(MtcDecoder, FullFrameCountsEqualTheParsedLabelsAtEveryRate) {
  std::mt19937 rng(58);
  for (unsigned code = 0; code < 4; ++code) {
    const FrameRate rate = mtc_frame_rate(code);
    std::uniform_int_distribution<unsigned> hours(0, 23), sixty(0, 59), frame(0, quorvexia::engine::nominal_fps(rate) - 1);
    for (int i = 0; i < 20000; ++i) {
      const unsigned h = hours(rng), m = sixty(rng), s = i % 7 == 0 ? 0 : sixty(rng), f = frame(rng);
      char text[32];
      std::snprintf(text, sizeof text, "%02u:%02u:%02u:%02u", h, m, s, f);
      const auto parsed = TimecodePosition::parse_hmsf(text, rate);
      MtcDecoder d;
      const auto r = d.process_message(full_frame(static_cast<std::uint8_t>(h | (code << 5)),
                                                  static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(s),
                                                  static_cast<std::uint8_t>(f)));
      ASSERT_EQ(r.has_value(), parsed.has_value()) << text << " code " << code;
      if (r) {
        ASSERT_EQ(r->position, *parsed) << text;
      }
    }
  }
}

std::vector<MtcEvent> events(const std::string& port, Instant at, const std::vector<MtcMessage>& ms) {
  std::vector<MtcEvent> out;
  for (const auto& m : ms) out.push_back({port, at, m});
  return out;
}

TEST(MtcManager, TheFirstPortToCompleteLocksUntilItFallsSilent) {
  const Instant t0 = Instant(1h);
  MtcManager mgr;
  // Port B starts its cycle first but A completes first within one batch.
  auto a = quarter_frames(0, 0, 10, 0, 1);
  auto b = quarter_frames(0, 20, 0, 0, 3);
  std::vector<MtcEvent> batch;
  for (std::size_t i = 0; i < 4; ++i) batch.push_back({"B", t0, b[i]});
  for (const auto& m : a) batch.push_back({"A", t0, m});
  for (std::size_t i = 4; i < 8; ++i) batch.push_back({"B", t0, b[i]});
  EXPECT_EQ(mgr.process_events(batch, t0), (MtcPosition{{252, FrameRate::Fps25}, false}));
  EXPECT_EQ(mgr.locked_port, "A");
  EXPECT_EQ(mgr.status, LtcSignalStatus::Locked);
  EXPECT_EQ(mgr.detected_rate, FrameRate::Fps25);
  EXPECT_EQ(mgr.decoders.size(), 2u);

  // A goes quiet; B keeps sending, and a locate from B is not taken either.
  auto b_batch = events("B", t0 + 400ms, quarter_frames(0, 20, 1, 0, 3));
  b_batch.push_back({"B", t0 + 400ms, full_frame(0x60, 0, 0, 0)});
  EXPECT_FALSE(mgr.process_events(b_batch, t0 + 400ms));
  EXPECT_FALSE(mgr.process_events({}, t0 + 500ms));
  EXPECT_EQ(mgr.status, LtcSignalStatus::Locked);

  EXPECT_FALSE(mgr.process_events({}, t0 + 501ms));
  EXPECT_EQ(mgr.status, LtcSignalStatus::Searching);
  EXPECT_FALSE(mgr.locked_port);
  EXPECT_FALSE(mgr.detected_rate);

  const auto r = mgr.process_events(events("B", t0 + 520ms, quarter_frames(0, 20, 2, 0, 3)), t0 + 520ms);
  EXPECT_EQ(r, (MtcPosition{{36000 + 60 + 2, FrameRate::Fps30NonDrop}, false}));
  EXPECT_EQ(mgr.locked_port, "B");
  EXPECT_EQ(mgr.status, LtcSignalStatus::Locked);
  EXPECT_EQ(mgr.last_position_at, t0 + 520ms);
  // A's return is ignored now.
  EXPECT_FALSE(mgr.process_events(events("A", t0 + 530ms, quarter_frames(0, 0, 11, 0, 1)), t0 + 530ms));
}

TEST(MtcManager, AFullFrameIsReturnedWithItsFlagWithoutLockingOrChangingTheStatus) {
  const Instant t0 = Instant(1h);
  MtcManager mgr;
  const std::vector<MtcEvent> locate{{"A", t0, full_frame(0x61, 0, 0, 0)}};
  EXPECT_EQ(mgr.process_events(locate, t0), (MtcPosition{{108000, FrameRate::Fps30NonDrop}, true}));
  EXPECT_EQ(mgr.status, LtcSignalStatus::NoSignal);
  EXPECT_FALSE(mgr.locked_port);
  EXPECT_FALSE(mgr.last_position_at);
  EXPECT_EQ(mgr.detected_rate, FrameRate::Fps30NonDrop);
  // Within one batch the newest accepted position wins.
  auto batch = events("A", t0, quarter_frames(1, 0, 0, 0, 3));
  batch.push_back({"A", t0, full_frame(0x61, 0, 0, 5)});
  EXPECT_EQ(mgr.process_events(batch, t0), (MtcPosition{{108005, FrameRate::Fps30NonDrop}, true}));
  EXPECT_EQ(mgr.status, LtcSignalStatus::Locked);
}

}  // namespace mtc_test
