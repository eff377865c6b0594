#include <gtest/gtest.h>

#include "engine/pipeline/output/conversion/dark_runs.hpp"

namespace quorvexia::engine::pipeline {
namespace pipeline_dark_runs_test {

PathPoint lit(float x, float y) { return PathPoint{x, y, 0.0f, 255, 255, 255}; }
PathPoint dark(float x, float y) { return PathPoint{x, y, 0.0f, 0, 0, 0}; }

class DarkRunsTest : public ::testing::Test {
 protected:
  PathFrame push(Stroke s) {
    PathFrame out;
    runs.push_lit(std::move(s), out);
    return out;
  }
  laser::Laser laser;
  TransitionSettings transition;  // 100/0/600/65 us, 600 u/s, 30000 pps
  FrameColorTransform color = FrameColorTransform::identity();
  std::vector<std::uint8_t> dark_flags;
  std::vector<std::size_t> indices;
  DarkRuns runs{laser, transition, color, 1.0f, 200.0f, dark_flags, indices};
};

TEST_F(DarkRunsTest, LitStrokesPassAndDarkOnesVanish) {
  Stroke s{{lit(0, 0), lit(0.5f, 0)}, false, true};
  const PathFrame out = push(s);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], s);
  EXPECT_TRUE(push(Stroke{{dark(0, 0), dark(1, 0)}}).empty());
}

TEST_F(DarkRunsTest, OpenStrokeEndsShortenedToOneDarkPoint) {
  const Stroke s{{dark(-0.3f, 0), dark(-0.2f, 0), lit(-0.1f, 0), lit(0, 0), dark(0.1f, 0), dark(0.2f, 0),
                  dark(0.3f, 0)}};
  const PathFrame out = push(s);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].trimmed);
  ASSERT_EQ(out[0].points.size(), 4u);
  EXPECT_EQ(out[0].points.front(), s.points[1]);
  EXPECT_EQ(out[0].points.back(), s.points[4]);
}

TEST_F(DarkRunsTest, InnerDetourCutOnlyWhenWorthIt) {
  // A dark detour that returns to its start needs no transition: it is worth
  // cutting from 0.001 s at the scan speed, 0.2 units.
  const Stroke long_detour{{lit(-0.5f, 0), lit(-0.4f, 0), dark(-0.4f, 0), dark(-0.4f, 0.5f), dark(-0.4f, 0),
                            lit(-0.3f, 0), lit(0, 0)}};
  const PathFrame cut = push(long_detour);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0].points.size(), 3u);
  EXPECT_EQ(cut[0].points.back(), long_detour.points[2]);
  EXPECT_EQ(cut[1].points.front(), long_detour.points[4]);
  EXPECT_TRUE(cut[0].trimmed && cut[1].trimmed);

  const Stroke short_detour{{lit(-0.5f, 0), lit(-0.4f, 0), dark(-0.4f, 0), dark(-0.4f, 0.05f), dark(-0.4f, 0),
                             lit(-0.3f, 0), lit(0, 0)}};
  const PathFrame kept = push(short_detour);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].points.size(), 7u);
  EXPECT_TRUE(kept[0].trimmed);

  // A straight dark stretch of 0.5 costs less to sweep than its transition.
  const Stroke straight{{lit(-0.5f, 0), dark(-0.4f, 0), dark(0.1f, 0), lit(0.2f, 0)}};
  EXPECT_EQ(push(straight).size(), 1u);
}

TEST_F(DarkRunsTest, ClosedLoopOpenedAtItsLongestWorthwhileRun) {
  const Stroke loop{{lit(0, 0), dark(0.1f, 0), dark(0.1f, 0.6f), dark(0.1f, 0), lit(0.2f, 0), dark(0.3f, 0),
                     dark(0.3f, 0.3f), dark(0.3f, 0), lit(0.4f, 0), lit(0, 0)}};
  const PathFrame out = push(loop);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].points, (std::vector<PathPoint>{loop.points[3], loop.points[4], loop.points[5]}));
  EXPECT_EQ(out[1].points,
            (std::vector<PathPoint>{loop.points[7], loop.points[8], loop.points[0], loop.points[1]}));

  // Dark runs too short to cut: the loop stays a loop with its flags.
  const Stroke short_runs{{lit(0, 0), dark(0.1f, 0), lit(0.2f, 0), lit(0.2f, 0.2f), lit(0, 0)}};
  const PathFrame same = push(short_runs);
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0], short_runs);
}

TEST_F(DarkRunsTest, LitPointBetweenTwoCutRuns) {
  const Stroke s{{lit(-0.8f, 0), dark(-0.7f, 0), dark(-0.7f, 0.5f), dark(-0.7f, 0), lit(-0.6f, 0),
                  dark(-0.5f, 0), dark(-0.5f, 0.5f), dark(-0.5f, 0), lit(0, 0)}};
  const PathFrame out = push(s);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].points, (std::vector<PathPoint>{s.points[3], s.points[4], s.points[5]}));
}

TEST_F(DarkRunsTest, FullyBlindZoneDarkensPoints) {
  laser.blind_zones.push_back(laser::BlindZone{1, LaserCorners{{0.6f, 0}, {1, 0}, {0.6f, 1}, {1, 1}}, 1.0f});
  EXPECT_TRUE(runs.is_dark(lit(0.5f, 0)));
  EXPECT_FALSE(runs.is_dark(lit(0.0f, 0)));
}

}  // namespace pipeline_dark_runs_test
}  // namespace quorvexia::engine::pipeline
