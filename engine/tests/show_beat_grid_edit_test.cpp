#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "beat_grid_fixtures.hpp"
#include "engine/show/beat_grid.hpp"

using namespace quorvexia::engine;
using quorvexia::engine::test::grid_g;

namespace show_beat_grid_edit_test {

void expect_grid_near(const BeatGrid& got, const BeatGrid& want, const std::string& label) {
  SCOPED_TRACE(label);
  EXPECT_NEAR(got.bpm, want.bpm, 1e-9);
  EXPECT_NEAR(got.first_downbeat_seconds, want.first_downbeat_seconds, 1e-9);
  ASSERT_EQ(got.tempo_changes.size(), want.tempo_changes.size());
  for (std::size_t i = 0; i < got.tempo_changes.size(); ++i) {
    EXPECT_NEAR(got.tempo_changes[i].seconds, want.tempo_changes[i].seconds, 1e-9) << "change " << i;
    EXPECT_EQ(got.tempo_changes[i].beats, want.tempo_changes[i].beats) << "change " << i;
    EXPECT_EQ(got.tempo_changes[i].bar_beat, want.tempo_changes[i].bar_beat) << "change " << i;
  }
}

TEST(SongGridEdit, WorkedExampleEdits) {
  const BeatGrid g = grid_g();
  struct Case {
    std::string label;
    std::function<BeatGrid(const BeatGrid&)> edit;
    BeatGrid want;
  };
  const std::vector<Case> cases = {
      {"change at 2.6 s", [](const BeatGrid& x) { return song::with_tempo_change_at(x, 2.6); },
       BeatGrid{120.0, 0.5, {{2.5, 4, 0}, {4.5, 4, 0}, {8.5, 6, 2}}}},
      {"change at 4.6 s: nearest beat is a change",
       [](const BeatGrid& x) { return song::with_tempo_change_at(x, 4.6); }, g},
      {"change at 10.0 s", [](const BeatGrid& x) { return song::with_tempo_change_at(x, 10.0); },
       BeatGrid{120.0, 0.5, {{4.5, 8, 0}, {8.5, 6, 2}, {10.0, 3, 1}}}},
      {"change at 0.3 s: anchor back a bar", [](const BeatGrid& x) { return song::with_tempo_change_at(x, 0.3); },
       BeatGrid{120.0, -1.5, {{0.5, 4, 0}, {4.5, 8, 0}, {8.5, 6, 2}}}},
      {"downbeat near 1.6 s", [](const BeatGrid& x) { return song::with_downbeat_near(x, 1.6); },
       BeatGrid{120.0, 1.5, {{4.5, 6, 0}, {8.5, 6, 2}}}},
      {"downbeat near 5.2 s", [](const BeatGrid& x) { return song::with_downbeat_near(x, 5.2); },
       BeatGrid{120.0, 0.5, {{4.5, 8, 3}, {8.5, 6, 2}}}},
      {"segment 0 beats +2", [](const BeatGrid& x) { return song::with_segment_beats(x, 0, 2); },
       BeatGrid{120.0, 0.5, {{4.5, 10, 0}, {8.5, 6, 2}}}},
      {"segment 0 beats -8", [](const BeatGrid& x) { return song::with_segment_beats(x, 0, -8); }, g},
      {"segment 1 at 130 BPM", [](const BeatGrid& x) { return song::with_segment_tempo(x, 1, 130.0); },
       BeatGrid{120.0, 0.5, {{4.5, 8, 0}, {8.5, 9, 2}}}},
      {"segment 2 at 140 BPM", [](const BeatGrid& x) { return song::with_segment_tempo(x, 2, 140.0); },
       BeatGrid{140.0, 0.5, {{4.5, 8, 0}, {8.5, 6, 2}}}},
      {"boundary 1 by +0.3 s", [](const BeatGrid& x) { return song::with_segment_shifted(x, 1, 0.3); },
       BeatGrid{120.0, 0.5, {{4.8, 8, 0}, {8.5, 6, 2}}}},
      {"boundary 1 by +5 s stops at 300 BPM",
       [](const BeatGrid& x) { return song::with_segment_shifted(x, 1, 5.0); },
       BeatGrid{120.0, 0.5, {{7.3, 8, 0}, {8.5, 6, 2}}}},
      {"boundary 0 by -1 s", [](const BeatGrid& x) { return song::with_segment_shifted(x, 0, -1.0); },
       BeatGrid{120.0, -0.5, {{4.5, 8, 0}, {8.5, 6, 2}}}},
      {"without marker 1", [](const BeatGrid& x) { return song::without_tempo_change(x, 1); },
       BeatGrid{120.0, 0.5, {{8.5, 14, 2}}}},
      {"without marker 2", [](const BeatGrid& x) { return song::without_tempo_change(x, 2); },
       BeatGrid{90.0, 0.5, {{4.5, 8, 0}}}},
      // Indices outside the grid leave it as it is.
      {"beats of the open segment", [](const BeatGrid& x) { return song::with_segment_beats(x, 2, 1); }, g},
      {"boundary past the last", [](const BeatGrid& x) { return song::with_segment_shifted(x, 3, 0.1); }, g},
      {"without marker 0", [](const BeatGrid& x) { return song::without_tempo_change(x, 0); }, g},
      {"without marker past the last", [](const BeatGrid& x) { return song::without_tempo_change(x, 3); }, g},
      {"segment tempo past the open segment",
       [](const BeatGrid& x) { return song::with_segment_tempo(x, 7, 400.0); }, g},
  };
  for (const Case& c : cases) {
    const BeatGrid got = c.edit(g);
    expect_grid_near(got, c.want, c.label);
    EXPECT_TRUE(song::is_valid(got)) << c.label;
  }
}

TEST(SongGridEdit, SmallerGrids) {
  // A 2.0 s segment asked for 130 BPM holds 4.333 beats: 4, an effective 120 BPM.
  const BeatGrid two_seconds{100.0, 1.0, {{3.0, 3, 3}}};
  const BeatGrid tempo = song::with_segment_tempo(two_seconds, 0, 130.0);
  ASSERT_EQ(tempo.tempo_changes.size(), 1u);
  EXPECT_EQ(tempo.tempo_changes[0].beats, 4u);
  EXPECT_DOUBLE_EQ(song::segments(tempo)[0].bpm, 120.0);

  // Within half a beat of the anchor: a 4-beat change at the old anchor, the
  // anchor a bar earlier.
  const BeatGrid straight{120.0, 2.0, {}};
  expect_grid_near(song::with_tempo_change_at(straight, 2.1), BeatGrid{120.0, 0.0, {{2.0, 4, 0}}}, "near anchor");
  // Removing the only change: the open segment takes the removed tempo.
  expect_grid_near(song::without_tempo_change(BeatGrid{120.0, 0.0, {{4.0, 6, 2}}}, 1), BeatGrid{90.0, 0.0, {}},
                   "only change");
  // Without changes the downbeat and boundary 0 just move the grid.
  expect_grid_near(song::with_downbeat_near(straight, 3.4), BeatGrid{120.0, 3.5, {}}, "downbeat, no changes");
  expect_grid_near(song::with_segment_shifted(straight, 0, 0.25), BeatGrid{120.0, 2.25, {}}, "shift, no changes");
  // Neighbours whose windows do not meet: nothing moves. 1 beat before the
  // boundary must last 0.2..3 s, 100 beats after it at least 20 s.
  const BeatGrid pinned{120.0, 0.0, {{1.0, 1, 1}, {11.0, 100, 1}}};
  EXPECT_EQ(song::with_segment_shifted(pinned, 1, 0.5), pinned);
}

TEST(SongGridEdit, FromTemposAndNormalized) {
  EXPECT_EQ(song::from_tempos({}, 128.0, 0.25), (BeatGrid{128.0, 0.25, {}}));
  const std::vector<std::pair<double, double>> half_second{{0.5, 120.0}, {1.0, 120.0}, {1.5, 100.0}};
  EXPECT_EQ(song::from_tempos(half_second, 120.0, 0.0),
            (BeatGrid{100.0, 0.0, {{0.5, 1, 1}, {1.0, 1, 2}, {1.5, 1, 3}}}));
  // Closer than half a beat, or not after the previous point at all: still one beat.
  const std::vector<std::pair<double, double>> close{{0.1, 120.0}, {0.1, 120.0},
                                                     {std::numeric_limits<double>::quiet_NaN(), 60.0}};
  for (const TempoChange& c : song::from_tempos(close, 120.0, 0.0).tempo_changes) EXPECT_EQ(c.beats, 1u);
  // Bar beats count every beat so far.
  const std::vector<std::pair<double, double>> bars{{2.5, 120.0}, {3.0, 120.0}};
  EXPECT_EQ(song::from_tempos(bars, 120.0, 0.0).tempo_changes[1].bar_beat, 2);

  const BeatGrid late{120.0, 10.3, {{14.3, 8, 0}}};
  EXPECT_EQ(song::marker_numbers(late)[0], 20);
  const BeatGrid norm = song::normalized(late);
  expect_grid_near(norm, BeatGrid{120.0, 0.3, {{14.3, 28, 0}}}, "normalized");
  EXPECT_EQ(song::marker_numbers(norm)[0], 0);
  // The beats stay where they were.
  EXPECT_NEAR(song::beat_at_source_seconds(norm, 12.3), song::beat_at_source_seconds(late, 12.3), 1e-9);
  expect_grid_near(song::normalized(BeatGrid{120.0, 5.0, {}}), BeatGrid{120.0, 1.0, {}}, "no changes");
}

TEST(SongGridEdit, Conversions) {
  const BeatGrid g = grid_g();
  struct Row {
    double seconds;
    double bpm;
    double beat;
  };
  // Beats 0, 8 and 14 at 0.5, 4.5 and 8.5 s; the first segment runs back at 120.
  for (const Row r : {Row{-0.5, 120.0, -2.0}, Row{0.5, 120.0, 0.0}, Row{4.5, 90.0, 8.0}, Row{6.5, 90.0, 11.0},
                      Row{8.5, 120.0, 14.0}, Row{10.0, 120.0, 17.0}}) {
    EXPECT_DOUBLE_EQ(song::bpm_at_source_seconds(g, r.seconds), r.bpm) << r.seconds;
    EXPECT_NEAR(song::beat_at_source_seconds(g, r.seconds), r.beat, 1e-9) << r.seconds;
    EXPECT_NEAR(song::source_seconds_at_beat(g, r.beat), r.seconds, 1e-9) << r.beat;
  }
  EXPECT_EQ(song::segment_index_at(g, 4.4999), 0u);
  EXPECT_EQ(song::segment_index_at(g, 4.5), 1u);
  EXPECT_EQ(song::segment_index_at(g, 100.0), 2u);

  // Marker numbers jump from 7 beats to 8 (bar position wins), so beat 7.5
  // lies past the first segment's end on its own line: held at that end.
  const BeatGrid gap{120.0, 0.0, {{3.5, 7, 0}}};
  EXPECT_DOUBLE_EQ(song::source_seconds_at_beat(gap, 7.5), 3.5);

  const std::vector<double> times{0.6, 5.0, 9.1, -0.3};
  const std::vector<song::NearestBeat> snapped = song::nearest_beats(g, times);
  ASSERT_EQ(snapped.size(), 4u);
  EXPECT_NEAR(snapped[0].seconds, 0.5, 1e-9);
  EXPECT_NEAR(snapped[0].beat_seconds, 0.5, 1e-12);
  EXPECT_NEAR(snapped[1].seconds, 4.5 + 2.0 / 3.0, 1e-9);
  EXPECT_NEAR(snapped[1].beat_seconds, 2.0 / 3.0, 1e-12);
  EXPECT_NEAR(snapped[2].seconds, 9.0, 1e-9);
  EXPECT_NEAR(snapped[3].seconds, -0.5, 1e-9);

  const BeatGrid moved = song::shifted(g, 1.0);
  expect_grid_near(moved, BeatGrid{120.0, 1.5, {{5.5, 8, 0}, {9.5, 6, 2}}}, "shifted");
}

// A random grid, mostly valid, sometimes at the edges of the tempo range.
BeatGrid random_grid(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> bpm(15.0, 320.0);
  std::uniform_int_distribution<int> count(0, 6);
  std::uniform_int_distribution<std::uint32_t> beats(1, 40);
  std::uniform_int_distribution<int> bar(0, 3);
  BeatGrid g;
  g.first_downbeat_seconds = std::uniform_real_distribution<double>(-5.0, 30.0)(rng);
  g.bpm = bpm(rng);
  double t = g.first_downbeat_seconds;
  for (int i = count(rng); i > 0; --i) {
    const std::uint32_t b = beats(rng);
    t += b * 60.0 / bpm(rng);
    g.tempo_changes.push_back(TempoChange{t, b, static_cast<std::uint8_t>(bar(rng))});
  }
  return g;
}

TEST(SongGridEdit, EditorsNeverReturnInvalidGrids) {
  std::mt19937_64 rng(0x5eed60);
  std::uniform_real_distribution<double> time(-20.0, 80.0);
  std::uniform_real_distribution<double> offset(-30.0, 30.0);
  std::uniform_real_distribution<double> tempo(5.0, 400.0);
  std::uniform_int_distribution<int> index(0, 8);
  std::uniform_int_distribution<int> delta(-50, 50);
  int valid_inputs = 0;
  int changed = 0;
  for (int round = 0; round < 4000; ++round) {
    const BeatGrid g = random_grid(rng);
    const bool valid = song::is_valid(g);
    valid_inputs += valid;
    const auto i = static_cast<std::size_t>(index(rng));
    const BeatGrid results[] = {
        song::with_downbeat_near(g, time(rng)),     song::with_segment_beats(g, i, delta(rng)),
        song::with_segment_tempo(g, i, tempo(rng)), song::with_segment_shifted(g, i, offset(rng)),
        song::with_tempo_change_at(g, time(rng)),   song::without_tempo_change(g, i),
        song::normalized(g),
    };
    for (const BeatGrid& r : results) {
      if (r != g) ++changed;
      if (valid) {
        EXPECT_TRUE(r == g || song::is_valid(r)) << to_string(g) << " -> " << to_string(r);
      }
    }
    const BeatGrid other = random_grid(rng);
    const BeatGrid kept = song::valid_or(g, other);
    EXPECT_TRUE(kept == (song::is_valid(other) ? other : g));
    if (valid) {
      EXPECT_TRUE(song::is_valid(kept));
    }
  }
  // The draw exercises both sides: many valid inputs, many real edits.
  EXPECT_GT(valid_inputs, 500);
  EXPECT_GT(changed, 5000);
}

}  // namespace show_beat_grid_edit_test
