// The BPM clock, timecode text and the timecode transport on a hand-driven
// clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "sync/clock/bpm_state.hpp"
#include "sync/clock/internal_timecode.hpp"
#include "sync/clock/timecode_position.hpp"

namespace clock_test {

using namespace std::chrono_literals;
using quorvexia::engine::FrameRate;
using quorvexia::engine::TimecodeSource;
using namespace quorvexia::sync;

class HandClock final : public quorvexia::dac::Clock {
 public:
  quorvexia::dac::Instant now() const override { return quorvexia::dac::Instant(t); }
  void sleep(quorvexia::dac::Duration) const override {}
  void yield_now() const override {}
  quorvexia::dac::Duration t = 1h;
};

TEST(BpmState, ClampsCountsAndKeepsBeatsContinuousAcrossChanges) {
  HandClock c;
  EXPECT_EQ(BpmState(10.0f, c).bpm(), 20.0f);
  EXPECT_EQ(BpmState(1000.0f, c).bpm(), 300.0f);
  BpmState s(120.0f, c);
  EXPECT_EQ(s.total_beats(), 0.0);
  c.t += 2750ms;  // 5.5 beats
  EXPECT_EQ(s.beat_in_bar(), 1u);
  EXPECT_FLOAT_EQ(s.beat_phase(), 0.5f);
  s.set_bpm(60.0f);
  EXPECT_DOUBLE_EQ(s.total_beats(), 5.5);
  c.t += 1s;
  EXPECT_DOUBLE_EQ(s.total_beats(), 6.5);
  s.set_bpm(500.0f);
  EXPECT_EQ(s.bpm(), 300.0f);
  s.seed(140.0f, 32.0);
  EXPECT_EQ(s.bpm(), 140.0f);
  EXPECT_DOUBLE_EQ(s.total_beats(), 32.0);
  s.resync();
  EXPECT_EQ(s.total_beats(), 0.0);
  EXPECT_EQ(s.bpm(), 140.0f);
}

TEST(BpmState, TapsAverageTheLastThreeIntervalsAndLongGapsStartAnewSeries) {
  HandClock c;
  BpmState s(90.0f, c);
  s.tap();
  EXPECT_EQ(s.bpm(), 90.0f);
  c.t += 500ms;
  s.tap();
  EXPECT_FLOAT_EQ(s.bpm(), 120.0f);
  EXPECT_EQ(s.total_beats(), 0.0);
  c.t += 500ms;
  s.tap();
  c.t += 500ms;
  s.tap();
  c.t += 1000ms;  // the oldest interval drops out: (0.5 + 0.5 + 1.0) / 3
  s.tap();
  EXPECT_FLOAT_EQ(s.bpm(), 90.0f);
  c.t += 2500ms;
  s.tap();
  EXPECT_FLOAT_EQ(s.bpm(), 90.0f);
  c.t += 100ms;
  s.tap();
  EXPECT_EQ(s.bpm(), 300.0f);
}

TEST(BpmState, SlowTapsNeverSetATempoAndAnUnchangedTempoLeavesTheCountAlone) {
  HandClock c;
  BpmState s(137.0f, c);
  for (int i = 0; i < 5; ++i) {
    s.tap();  // each tap 4 s after the last opens a new series
    EXPECT_EQ(s.bpm(), 137.0f);
    c.t += 4s;
  }
  EXPECT_NEAR(s.total_beats(), 20.0 * 137.0 / 60.0, 1e-9);

  // The same tempo (also when clamped to it) is no change: the count goes
  // on bit for bit like an untouched clock's.
  BpmState touched(300.0f, c), untouched(300.0f, c);
  for (int i = 0; i < 1000; ++i) {
    c.t += 333333333ns;
    touched.set_bpm(i % 2 ? 300.0f : 1000.0f);
    ASSERT_EQ(touched.total_beats(), untouched.total_beats()) << i;
  }
  EXPECT_EQ(touched.bpm(), 300.0f);
}

TEST(TimecodePosition, FormatsEachRateAndDropFrameLabels) {
  struct Case {
    std::uint64_t frames;
    FrameRate rate;
    const char* text;
  };
  const Case cases[] = {
      {0, FrameRate::Fps24, "00:00:00:00"},
      {0, FrameRate::Fps2997DropFrame, "00:00:00;00"},
      {2073599, FrameRate::Fps24, "23:59:59:23"},
      {2159999, FrameRate::Fps25, "23:59:59:24"},
      {2589407, FrameRate::Fps2997DropFrame, "23:59:59;29"},
      {2592000, FrameRate::Fps30NonDrop, "24:00:00:00"},
      {1799, FrameRate::Fps2997DropFrame, "00:00:59;29"},
      {1800, FrameRate::Fps2997DropFrame, "00:01:00;02"},
      {17982, FrameRate::Fps2997DropFrame, "00:10:00;00"},
      {3598, FrameRate::Fps2997DropFrame, "00:02:00;02"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_timecode(c.frames, c.rate), c.text) << c.frames;
  EXPECT_EQ(max_position(FrameRate::Fps30NonDrop), 2591999u);
}

TEST(TimecodePosition, ParsesLabelsAtEachRateAndRejectsMalformedText) {
  struct Case {
    const char* text;
    FrameRate rate;
    std::optional<std::uint64_t> frames;
  };
  const Case cases[] = {
      {"00:01:00;00", FrameRate::Fps2997DropFrame, std::nullopt},
      {"00:01:00;01", FrameRate::Fps2997DropFrame, std::nullopt},
      {"00:01:00;02", FrameRate::Fps2997DropFrame, 1800},
      {"00:10:00;00", FrameRate::Fps2997DropFrame, 17982},
      {"00:10:00:01", FrameRate::Fps2997DropFrame, 17983},
      {"23:59:59;29", FrameRate::Fps2997DropFrame, 2589407},
      {"00:00:00:30", FrameRate::Fps2997DropFrame, std::nullopt},
      {" +1:2:3:4 ", FrameRate::Fps25, 93079},
      {"\u3000+1:2:3:4\u3000", FrameRate::Fps25, 93079},
      {"\t\n01:02:03:04\u2003", FrameRate::Fps25, 93079},
      {"01;02;03;04", FrameRate::Fps30NonDrop, 111694},
      {"01:02:03:04", FrameRate::Fps30NonDrop, 111694},
      {"24:00:00:00", FrameRate::Fps25, std::nullopt},
      {"00:60:00:00", FrameRate::Fps25, std::nullopt},
      {"00:00:60:00", FrameRate::Fps25, std::nullopt},
      {"00:00:00:25", FrameRate::Fps25, std::nullopt},
      {"00:00:00:24", FrameRate::Fps25, 24},
      {"00:00:00:24", FrameRate::Fps24, std::nullopt},
      {"23:59:59:23", FrameRate::Fps24, 2073599},
      {"0000:00:00:023", FrameRate::Fps24, 23},
      {"00:00:00", FrameRate::Fps25, std::nullopt},
      {"00:00:00:00:00", FrameRate::Fps25, std::nullopt},
      {"00::00:00", FrameRate::Fps25, std::nullopt},
      {"-1:00:00:00", FrameRate::Fps25, std::nullopt},
      {"00:00:00:256", FrameRate::Fps25, std::nullopt},
      {"+:00:00:00", FrameRate::Fps25, std::nullopt},
      {"++1:00:00:00", FrameRate::Fps25, std::nullopt},
      {"01:00:00:00:", FrameRate::Fps25, std::nullopt},
      {"01:0 0:00:00", FrameRate::Fps25, std::nullopt},
      {"", FrameRate::Fps25, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto p = TimecodePosition::parse_hmsf(c.text, c.rate);
    if (!c.frames) {
      EXPECT_FALSE(p) << c.text;
      continue;
    }
    ASSERT_TRUE(p) << c.text;
    EXPECT_EQ(*p, (TimecodePosition{*c.frames, c.rate})) << c.text;
  }
}

TEST(TimecodePosition, EveryFrameOfTheDayFormatsAndParsesBackAtEachRate) {
  for (const FrameRate rate :
       {FrameRate::Fps24, FrameRate::Fps25, FrameRate::Fps2997DropFrame, FrameRate::Fps30NonDrop}) {
    std::uint64_t mismatches = 0;
    for (std::uint64_t f = 0; f <= TimecodePosition::max_position(rate); ++f) {
      const TimecodePosition p{f, rate};
      const auto back = TimecodePosition::parse_hmsf(p.format(), rate);
      if (!back || *back != p) {
        if (++mismatches < 5) ADD_FAILURE() << "frame " << f << " at " << quorvexia::engine::label(rate);
      }
    }
    EXPECT_EQ(mismatches, 0u) << quorvexia::engine::label(rate);
  }
}

TEST(InternalTimecode, AdvancesWithSubframesLoopsAndStopsAtTheEnd) {
  HandClock c;
  InternalTimecode t(FrameRate::Fps25, c.now());
  t.state = TransportState::Playing;
  for (int i = 0; i < 4; ++i) {
    c.t += 10ms;
    t.tick_at(c.now());
  }
  EXPECT_EQ(t.frames, 1u);
  EXPECT_NEAR(t.subframe, 0.0, 1e-9);

  t.loop_range = {{100, 200}};
  t.frames = 190;
  c.t += 1s;
  t.tick_at(c.now());
  EXPECT_EQ(t.frames, 100u);
  t.loop_range.reset();

  t.end_frame = 500;
  t.frames = 490;
  c.t += 1s;
  t.tick_at(c.now());
  EXPECT_EQ(t.frames, 500u);
  EXPECT_EQ(t.state, TransportState::Paused);
  t.state = TransportState::Playing;
  t.loop_enabled = true;
  t.frames = 490;
  c.t += 1s;
  t.tick_at(c.now());
  EXPECT_EQ(t.frames, 0u);
  EXPECT_TRUE(t.playing());
}

TEST(InternalTimecode, DropFrameAveragesItsRateAndTheDayEndPauses) {
  HandClock c;
  InternalTimecode t(FrameRate::Fps2997DropFrame, c.now());
  t.state = TransportState::Playing;
  std::uint64_t before = 0;
  for (int second = 0; second < 1001; ++second) {
    for (int i = 0; i < 100; ++i) {
      c.t += 10ms;
      t.tick_at(c.now());
    }
    ASSERT_TRUE(t.frames - before == 29 || t.frames - before == 30) << second;
    before = t.frames;
  }
  // 1001 s hold exactly 30000 frames.
  EXPECT_NEAR(static_cast<double>(t.frames) + t.subframe, 30000.0, 1e-6);
  EXPECT_NEAR(t.precise_seconds(), 1001.0, 1e-6);

  InternalTimecode day(FrameRate::Fps30NonDrop, c.now());
  day.state = TransportState::Playing;
  day.frames = 2591990;
  c.t += 1s;
  day.tick_at(c.now());
  EXPECT_EQ(day.frames, 2591999u);
  EXPECT_EQ(day.state, TransportState::Paused);
}

TEST(InternalTimecode, SignalLossRowsKeepRunningReturnWhilePausedAndMtcLocates) {
  HandClock c;
  InternalTimecode t(FrameRate::Fps25, c.now());
  t.set_source(TimecodeSource::Smpte);
  t.set_smpte_position({1000, t.rate});
  for (int i = 0; i < 10; ++i) {  // keep-running: ten seconds lost, never paused
    t.update_smpte_signal(false, c.now(), 2000, true);
    c.t += 1s;
    t.tick_at(c.now());
  }
  EXPECT_TRUE(t.playing());
  EXPECT_EQ(t.frames, 1250u);
  // A far position while freewheeling is taken at once, not held as a jump.
  t.set_smpte_position({9000, t.rate});
  EXPECT_EQ(t.frames, 9000u);
  EXPECT_TRUE(t.playing());
  EXPECT_FALSE(t.pending);
  EXPECT_FALSE(t.signal_lost_at);

  t.state = TransportState::Paused;
  t.update_smpte_signal(false, c.now(), 2000, false);
  EXPECT_FALSE(t.signal_lost_at);
  EXPECT_EQ(t.state, TransportState::Paused);

  InternalTimecode m(FrameRate::Fps30NonDrop, c.now());
  m.set_source(TimecodeSource::Mtc);
  m.state = TransportState::Paused;
  c.t += 5s;
  m.set_mtc_position({108000, FrameRate::Fps30NonDrop}, true, c.now());
  EXPECT_EQ(m.frames, 108000u);
  EXPECT_EQ(m.state, TransportState::Paused);
  EXPECT_EQ(m.last_tick, c.now());
}

TEST(InternalTimecode, ChasedPositionsKeepTheirSourcesRate) {
  HandClock c;
  InternalTimecode t(FrameRate::Fps30NonDrop, c.now());
  t.set_source(TimecodeSource::Smpte);
  t.set_smpte_position({250, FrameRate::Fps25});
  EXPECT_EQ(t.position(), (TimecodePosition{250, FrameRate::Fps25}));
  EXPECT_DOUBLE_EQ(t.precise_seconds(), 10.0);
  // A confirmed jump lands at the rate it was sent in.
  t.set_smpte_position({2000, FrameRate::Fps24});
  t.set_smpte_position({2001, FrameRate::Fps24});
  EXPECT_EQ(t.rate, FrameRate::Fps25);
  t.set_smpte_position({2002, FrameRate::Fps24});
  EXPECT_EQ(t.position(), (TimecodePosition{2002, FrameRate::Fps24}));
  // Freewheeling then runs at the source's rate: one second is 24 frames.
  t.update_smpte_signal(false, c.now(), 5000, false);
  c.t += 1s;
  t.tick_at(c.now());
  EXPECT_EQ(t.frames, 2026u);

  InternalTimecode m(FrameRate::Fps25, c.now());
  m.set_source(TimecodeSource::Mtc);
  m.set_mtc_position({108000, FrameRate::Fps30NonDrop}, true, c.now());
  EXPECT_DOUBLE_EQ(m.precise_seconds(), 3600.0);
  m.set_mtc_position({107892 + 1800, FrameRate::Fps2997DropFrame}, false, c.now());
  EXPECT_EQ(m.position(), (TimecodePosition{109692, FrameRate::Fps2997DropFrame}));
}

TEST(InternalTimecode, SkipsAndRateChangesStayInsideTheDay) {
  HandClock c;
  InternalTimecode t(FrameRate::Fps25, c.now());
  t.frames = 10;
  t.skip(-1000);
  EXPECT_EQ(t.frames, 0u);
  t.skip(INT64_MAX);
  EXPECT_EQ(t.frames, 2159999u);
  t.frames = 250;
  t.set_frame_rate(FrameRate::Fps30NonDrop);
  EXPECT_EQ(t.frames, 300u);
  t.frames = 2591999;
  t.set_frame_rate(FrameRate::Fps24);
  EXPECT_EQ(t.frames, 2073599u);
}

TEST(InternalTimecode, ChasesLtcConfirmingJumpsAndFreewheelsOnLoss) {
  HandClock c;
  InternalTimecode t(FrameRate::Fps30NonDrop, c.now());
  t.set_source(TimecodeSource::Smpte);
  t.set_smpte_position({1000, t.rate});  // a stopped transport starts on the first position
  EXPECT_TRUE(t.playing());
  t.set_smpte_position({1030, t.rate});
  EXPECT_EQ(t.frames, 1030u);
  t.frames = 1000;
  t.set_smpte_position({1031, t.rate});
  EXPECT_EQ(t.state, TransportState::Paused);
  t.set_smpte_position({1100, t.rate});
  EXPECT_EQ(t.pending_count, 1);
  EXPECT_EQ(t.pending, (TimecodePosition{1100, FrameRate::Fps30NonDrop}));
  t.set_smpte_position({1101, t.rate});
  t.set_smpte_position({1102, t.rate});
  EXPECT_EQ(t.frames, 1102u);
  EXPECT_TRUE(t.playing());

  t.update_smpte_signal(false, c.now(), 2000, false);
  c.t += 1s;
  t.tick_at(c.now());
  EXPECT_EQ(t.frames, 1132u);  // freewheeling on its own clock
  c.t += 1s;
  t.update_smpte_signal(false, c.now(), 2000, false);
  EXPECT_EQ(t.state, TransportState::Paused);
}

}  // namespace clock_test
