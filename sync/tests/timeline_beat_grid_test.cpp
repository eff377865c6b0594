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
using quorvexia::sync::GridSource;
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

}  // namespace timeline_beat_grid_test
