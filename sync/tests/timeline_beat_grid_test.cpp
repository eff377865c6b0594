// The timeline's tempo map: the start tempo, tempo points, audio clips'
// song grids and which of them rules at a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sync/beat_grid/timeline_beat_grid.hpp"

namespace timeline_beat_grid_test {

using quorvexia::engine::AudioClip;
using quorvexia::engine::BeatGrid;
using quorvexia::engine::TempoPoint;
using quorvexia::engine::TempoChange;
using quorvexia::sync::GridSource;
using quorvexia::sync::GridSpan;
using quorvexia::sync::LocalGrid;
using quorvexia::sync::TimelineBeatGrid;
using Kind = GridSource::Kind;

constexpr double kFps = 30.0;

AudioClip song(std::uint64_t id, std::uint64_t start, std::uint64_t duration, double bpm) {
  AudioClip c;
  c.id = id;
  c.start_frame = start;
  c.duration_frames = duration;
  c.beat_grid = BeatGrid{bpm, 0.0, {}};
  return c;
}

TEST(TimelineBeatGrid, WithoutSongsOrPointsTheStartTempoRulesFromTimeZero) {
  const TimelineBeatGrid grid({}, kFps, 128.0);
  for (double frame : {0.0, 12345.0})
    EXPECT_EQ(grid.grid_at_frame(frame), (LocalGrid{{Kind::Start, 0}, 128.0, 0.0, 0.0}));
  EXPECT_DOUBLE_EQ(grid.grid_at_seconds(15.0).beat_at(15.0), 32.0);
}

TEST(TimelineBeatGrid, EachTempoPointRulesFromItsFrameToTheNextWithBeatZeroAtItsStart) {
  const auto grid = TimelineBeatGrid({}, kFps, 128.0).with_tempo_points({{1, 0, 60.0}, {2, 300, 120.0}});
  EXPECT_EQ(grid.grid_at_frame(299), (LocalGrid{{Kind::TempoPoint, 1}, 60.0, 0.0, 0.0}));
  EXPECT_EQ(grid.grid_at_frame(300), (LocalGrid{{Kind::TempoPoint, 2}, 120.0, 10.0, 0.0}));
  EXPECT_EQ(grid.grid_at_seconds(10.0).source, (GridSource{Kind::TempoPoint, 2}))
      << "a boundary gives the later";
}

TEST(TimelineBeatGrid, UnusableTempoPointsAreDroppedAndOnePointPerFrameKeepsTheLowestId) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const auto grid =
      TimelineBeatGrid({}, kFps, 128.0)
          .with_tempo_points(
              {{1, 10, 0.0}, {2, 20, -90.0}, {3, 30, nan}, {4, 40, inf}, {9, 100, 150.0}, {7, 100, 140.0}});
  for (double frame : {10.0, 20.0, 30.0, 40.0, 99.0})
    EXPECT_EQ(grid.grid_at_frame(frame).source.kind, Kind::Start) << frame;
  EXPECT_EQ(grid.grid_at_frame(100), (LocalGrid{{Kind::TempoPoint, 7}, 140.0, 100.0 / kFps, 0.0}));
}

TEST(TimelineBeatGrid, ASongRulesWhereItPlaysNumbersFromTheTimelineStartAndGoesOnAfterIt) {
  // Frames 300..600 at 120 BPM, first downbeat at 0 s of the audio.
  const TimelineBeatGrid grid({song(5, 300, 300, 120.0)}, kFps, 90.0);
  const LocalGrid in_clip = grid.grid_at_frame(450);
  EXPECT_EQ(in_clip, (LocalGrid{{Kind::Song, 5}, 120.0, 10.0, 20.0}))
      << "the lead's bar offset inside the clip too";
  EXPECT_EQ(grid.grid_at_frame(0), in_clip) << "before the first song its grid rules";
  EXPECT_EQ(grid.grid_at_frame(5000), in_clip) << "after the last song its grid goes on";
  EXPECT_DOUBLE_EQ(in_clip.beat_at(0.0), 0.0);

  const TimelineBeatGrid invalid({song(6, 300, 300, 500.0)}, kFps, 90.0);
  EXPECT_EQ(invalid.grid_at_frame(450).source.kind, Kind::Start) << "a tempo out of range is no grid";
}

TEST(TimelineBeatGrid, OverlappingSongsAndTempoPointsInsideASong) {
  const auto grid = TimelineBeatGrid({song(5, 300, 300, 120.0), song(6, 450, 450, 100.0)}, kFps, 90.0)
                        .with_tempo_points({{1, 350, 70.0}, {2, 1000, 80.0}});
  EXPECT_EQ(grid.grid_at_frame(500), (LocalGrid{{Kind::Song, 6}, 100.0, 15.0, 0.0}))
      << "the later start rules";
  EXPECT_EQ(grid.grid_at_frame(899).source, (GridSource{Kind::Song, 6}));
  EXPECT_EQ(grid.grid_at_frame(900), (LocalGrid{{Kind::TempoPoint, 1}, 70.0, 30.0, 0.0}))
      << "a point inside songs waits for the last of them to end";
  EXPECT_EQ(grid.grid_at_frame(1000), (LocalGrid{{Kind::TempoPoint, 2}, 80.0, 1000.0 / kFps, 0.0}));

  const auto deferred = TimelineBeatGrid({song(5, 300, 300, 120.0)}, kFps, 90.0)
                            .with_tempo_points({{1, 350, 70.0}, {2, 600, 80.0}});
  EXPECT_EQ(deferred.grid_at_frame(700).source, (GridSource{Kind::TempoPoint, 2}))
      << "a point deferred onto the next one rules nowhere";
  EXPECT_EQ(deferred.grid_at_frame(100).source, (GridSource{Kind::Song, 5}))
      << "no point rules before its frame";
}

TEST(TimelineBeatGrid, ADeferredPointRulingNowhereHasNoStart) {
  const auto deferred = TimelineBeatGrid({song(5, 300, 300, 120.0)}, kFps, 90.0)
                            .with_tempo_points({{1, 350, 70.0}, {2, 600, 80.0}, {3, 100, 60.0}});
  EXPECT_EQ(deferred.tempo_point_start(1), std::nullopt) << "its start reaches the next point";
  EXPECT_EQ(deferred.tempo_point_start(2), 600.0);
  EXPECT_EQ(deferred.tempo_point_start(3), 100.0);
  EXPECT_EQ(deferred.tempo_point_start(4), std::nullopt) << "no such point";
}

TEST(TimelineBeatGrid, WithoutAClipIsTheMapAsIfThatClipHadNoGrid) {
  const std::vector<TempoPoint> points{{1, 100, 70.0}, {2, 500, 80.0}, {3, 1000, 95.0}};
  AudioClip second = song(6, 450, 450, 100.0);
  const auto both = TimelineBeatGrid({song(5, 300, 300, 120.0), second}, kFps, 90.0).with_tempo_points(points);
  second.beat_grid.reset();
  const auto expected = TimelineBeatGrid({song(5, 300, 300, 120.0), second}, kFps, 90.0).with_tempo_points(points);
  const auto without = both.without(6);
  EXPECT_NE(both.spans(0, 1200), expected.spans(0, 1200)) << "the fixture must depend on the clip";
  EXPECT_EQ(without.spans(0, 1200), expected.spans(0, 1200));
  for (const std::uint64_t id : {1u, 2u, 3u}) EXPECT_EQ(without.tempo_point_start(id), expected.tempo_point_start(id));
  for (const double frame : {0.0, 200.0, 460.0, 550.0, 700.0, 1100.0})
    EXPECT_EQ(without.grid_at_frame(frame), expected.grid_at_frame(frame)) << frame;
}

TEST(TimelineBeatGrid, SnappingInsideEachOfTwoOverlappingSongs) {
  // Clip 5: beat 0 at frame 300, a beat every 15 frames. Clip 6 rules from
  // frame 450: beat 0 there, a beat every 18 frames.
  const TimelineBeatGrid grid({song(5, 300, 300, 120.0), song(6, 450, 450, 100.0)}, kFps, 90.0);
  struct Row {
    std::uint64_t step;
    double frame;
    double want;
  };
  for (const Row r : {Row{0, 407.0, 405.0}, Row{1, 407.0, 405.0}, Row{0, 398.0, 405.0}, Row{4, 407.0, 420.0},
                      Row{4, 385.0, 360.0}, Row{2, 380.0, 390.0}, Row{0, 700.0, 702.0}, Row{4, 700.0, 666.0},
                      Row{4, 950.0, 954.0}}) {
    EXPECT_NEAR(grid.nearest_beat(r.step, r.frame), r.want, 1e-9) << r.step << " @ " << r.frame;
  }
  for (const auto& [frame, want] : std::vector<std::pair<double, double>>{{407.0, 420.0}, {385.0, 360.0}, {700.0, 666.0}, {445.0, 420.0}})
    EXPECT_NEAR(grid.nearest_downbeat(frame), want, 1e-9) << frame;
  EXPECT_DOUBLE_EQ(grid.frames_per_beat_at(400), 15.0);
  EXPECT_DOUBLE_EQ(grid.frames_per_beat_at(700), 18.0);
  EXPECT_EQ(grid.frames_for_beats(400, 16), 240u);
  EXPECT_EQ(grid.nudge_delta(400, -4), -60);
  EXPECT_EQ(grid.frames_for_beats(700, 3), 54u);
}

TEST(TimelineBeatGrid, SpansJoinWhereTheSongGoesOnPastItsClip) {
  const auto grid =
      TimelineBeatGrid({song(5, 300, 300, 120.0)}, kFps, 90.0).with_tempo_points({{1, 0, 70.0}, {2, 700, 140.0}});
  const LocalGrid first{{Kind::TempoPoint, 1}, 70.0, 0.0, 0.0};
  const LocalGrid songs{{Kind::Song, 5}, 120.0, 10.0, 20.0};
  const LocalGrid second{{Kind::TempoPoint, 2}, 140.0, 700.0 / kFps, 0.0};
  EXPECT_EQ(grid.spans(0, 900), (std::vector<GridSpan>{{first, 0, 300}, {songs, 300, 700}, {second, 700, 900}}));
  EXPECT_EQ(grid.spans(350, 750), (std::vector<GridSpan>{{songs, 350, 700}, {second, 700, 750}}));
  EXPECT_TRUE(grid.spans(500, 500).empty());
  EXPECT_TRUE(grid.spans(900, 100).empty());
}

TEST(TimelineBeatGrid, AClipsOwnGridBeforeInsideAndAfterItsRegions) {
  // Frames 300..600; the audio runs at 120 BPM for 8 beats, then at 60 BPM
  // (from timeline frame 420).
  AudioClip clip = song(5, 300, 300, 60.0);
  clip.beat_grid->tempo_changes = {TempoChange{4.0, 8, 0}};
  const LocalGrid fast{{Kind::Song, 5}, 120.0, 10.0, 0.0};
  const LocalGrid slow{{Kind::Song, 5}, 60.0, 6.0, 0.0};
  struct Row {
    double frame;
    LocalGrid want;
  };
  for (const Row r : {Row{100.0, fast}, Row{300.0, fast}, Row{419.0, fast}, Row{420.0, slow}, Row{599.0, slow},
                      Row{800.0, slow}}) {
    EXPECT_EQ(quorvexia::sync::clip_grid_at(clip, kFps, r.frame), r.want) << r.frame;
  }
  clip.beat_grid.reset();
  EXPECT_EQ(quorvexia::sync::clip_grid_at(clip, kFps, 400.0), std::nullopt);
  clip.beat_grid = BeatGrid{400.0, 0.0, {}};
  EXPECT_EQ(quorvexia::sync::clip_grid_at(clip, kFps, 400.0), std::nullopt) << "an invalid grid is none";
}

}  // namespace timeline_beat_grid_test
