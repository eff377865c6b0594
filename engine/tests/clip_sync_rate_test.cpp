#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/sync_rate.hpp"

using namespace quorvexia::engine::clip;

namespace clip_sync_rate_test {

TEST(ClipSyncRate, FactorsCycleLengthsAndLabels) {
  const struct {
    SyncRate rate;
    double factor;
    double cycle;
    const char* label;
    const char* debug;
  } cases[] = {
      {SyncRate::BpmDiv32, 0.125, 64.0, "bpm/32", "BpmDiv32"},
      {SyncRate::BpmDiv2, 2.0, 4.0, "bpm/2", "BpmDiv2"},
      {SyncRate::Bpm, 4.0, 2.0, "bpm", "Bpm"},
      {SyncRate::Bpm3x, 12.0, 0.6666666666666666, "3×bpm", "Bpm3x"},
      {SyncRate::Bpm6x, 24.0, 0.3333333333333333, "6×bpm", "Bpm6x"},
      {SyncRate::Bpm8x, 32.0, 0.25, "8×bpm", "Bpm8x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.debug);
    EXPECT_EQ(speed_factor(c.rate), c.factor);
    EXPECT_EQ(cycle_beats(c.rate), c.cycle);
    EXPECT_EQ(label(c.rate), c.label);
    EXPECT_EQ(to_string(c.rate), c.debug);
  }
  EXPECT_EQ(index(SyncRate::Bpm), 5);
  // Every factor is four times the tempo multiple: a cycle is 2 / multiple beats.
  for (std::uint8_t i = 0; i < kSyncRateCount; ++i) {
    const auto rate = static_cast<SyncRate>(i);
    EXPECT_EQ(index(rate), i);
    EXPECT_EQ(cycle_beats(rate) * speed_factor(rate), 8.0);
  }
  // Only a cast makes a value past the table; it counts as bpm.
  EXPECT_EQ(speed_factor(static_cast<SyncRate>(200)), 4.0);
}

TEST(ClipSyncRate, SequenceBeats) {
  EXPECT_EQ(sequence_beats(SyncRate::BpmDiv32, 4), 128.0);
  EXPECT_EQ(sequence_beats(SyncRate::Bpm, 4), 4.0);
  EXPECT_EQ(sequence_beats(SyncRate::Bpm4x, 4), 1.0);
  EXPECT_EQ(sequence_beats(SyncRate::Bpm, 0), std::nullopt);
}

TEST(ClipSyncRate, SequencePositionRunsForwardsOnBothSidesOfBeatZero) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    SyncRate rate;
    std::uint8_t beats;
    double beat;
    SequencePosition expected;
  } cases[] = {
      {SyncRate::Bpm, 4, 10.0, {2, 0.5}},
      {SyncRate::Bpm, 0, 10.0, {10, 0.0}},  // 0 beats count as 1
      {SyncRate::Bpm2x, 4, 3.0, {1, 0.5}},
      {SyncRate::Bpm, 1, -0.25, {-1, 0.75}},  // before the start: the pass before, 3/4 through
      {SyncRate::Bpm, 4, -8.0, {-2, 0.0}},
      // Just below a pass boundary the position would round to 1: it is the next pass's start.
      {SyncRate::Bpm, 1, -1e-20, {0, 0.0}},
      {SyncRate::Bpm, 4, std::nan(""), {0, 0.0}},
      {SyncRate::Bpm, 4, kInf, {kMax, 0.0}},
      {SyncRate::Bpm, 4, 1e300, {kMax, 0.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.beat);
    const SequencePosition at = sequence_position(c.rate, c.beat, c.beats);
    EXPECT_EQ(at.pass, c.expected.pass);
    EXPECT_EQ(at.position, c.expected.position);
  }
}

TEST(ClipSyncRate, LegacyRateNumbers) {
  const struct {
    std::uint64_t n;
    SyncRate rate;
  } cases[] = {
      {0, SyncRate::BpmDiv8}, {1, SyncRate::BpmDiv8},
      {4, SyncRate::Bpm},     {9, SyncRate::Bpm8x},
      {10, SyncRate::Bpm},    {std::numeric_limits<std::uint64_t>::max(), SyncRate::Bpm},
  };
  for (const auto& c : cases) EXPECT_EQ(sync_rate_from_legacy_index(c.n), c.rate) << c.n;
}

}  // namespace clip_sync_rate_test
