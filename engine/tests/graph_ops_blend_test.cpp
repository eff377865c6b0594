#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/frame.hpp"
#include "engine/graph/ops/blend.hpp"

namespace quorvexia::engine::graph {
namespace graph_ops_blend_test {

FrameSegment stroke(std::vector<PathPoint> pts, bool trimmed = false, bool preordered = false) {
  Stroke s;
  s.points = std::move(pts);
  s.trimmed = trimmed;
  s.preordered = preordered;
  return FrameSegment{std::move(s)};
}

PathPoint pt(float x, float y, float z = 0.0f, std::uint8_t c = 200) { return PathPoint{x, y, z, c, c, c}; }

// A closed 64-gon of radius 1 starting `start` vertices round from (1, 0).
FrameSegment circle(int start = 0) {
  std::vector<PathPoint> pts;
  for (int i = 0; i <= 64; ++i) {
    const int v = (i + start) % 64;
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(v) / 64.0f;
    pts.push_back(pt(std::cos(a), std::sin(a)));
  }
  return stroke(std::move(pts));
}

const Stroke& as_stroke(const FrameSegment& s) { return std::get<Stroke>(s.value); }

BlendParams params(BlendMode mode, float amount, float seam = 0.0f, bool reverse = false) {
  return BlendParams{amount, seam, mode, reverse};
}

TEST(Blend, AmountAndSimpleModes) {
  const FrameGraph a{stroke({pt(0, 0), pt(1, 0)}, false, false),
                     FrameSegment{FrameSegment::Point{0, 0, 100, 100, 100}}};
  const FrameGraph b{stroke({pt(0, 1), pt(1, 1)}, true, false)};
  for (BlendMode mode : {BlendMode::Cut, BlendMode::Fade, BlendMode::Wipe, BlendMode::Morph}) {
    EXPECT_TRUE(apply_blend(a, b, params(mode, std::numeric_limits<float>::quiet_NaN())).empty())
        << name(mode);
    EXPECT_TRUE(apply_blend(a, b, params(mode, std::numeric_limits<float>::infinity())).empty())
        << name(mode);
    EXPECT_TRUE(apply_blend({}, {}, params(mode, 0.3f)).empty()) << name(mode);
    EXPECT_EQ(apply_blend(a, b, params(mode, 2.0f)), apply_blend(a, b, params(mode, 1.0f))) << name(mode);
    EXPECT_EQ(apply_blend(a, b, params(mode, -1.0f)), apply_blend(a, b, params(mode, 0.0f))) << name(mode);
  }
  EXPECT_EQ(apply_blend(a, b, params(BlendMode::Cut, 0.5f)), b);
  EXPECT_EQ(apply_blend(a, b, params(BlendMode::Cut, 0.49f)), a);

  // Fade keeps every segment, A's first, dimmed; the flags stay.
  for (float t : {0.0f, 0.25f, 1.0f}) {
    const FrameGraph out = apply_blend(a, b, params(BlendMode::Fade, t));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(as_stroke(out[0]).points[0].r, static_cast<std::uint8_t>(std::round(200 * (1 - t))));
    EXPECT_EQ(std::get<FrameSegment::Point>(out[1].value).r,
              static_cast<std::uint8_t>(std::round(100 * (1 - t))));
    EXPECT_EQ(as_stroke(out[2]).points[0].r, static_cast<std::uint8_t>(std::round(200 * t)));
    EXPECT_TRUE(as_stroke(out[2]).trimmed);
    EXPECT_FALSE(as_stroke(out[0]).preordered);
  }

  // Wipe draws less of A and more of B along their paths.
  const FrameGraph wiped = apply_blend(a, b, params(BlendMode::Wipe, 0.25f));
  ASSERT_EQ(wiped.size(), 2u);
  EXPECT_FLOAT_EQ(as_stroke(wiped[0]).points.back().x, 0.75f);
  EXPECT_FLOAT_EQ(as_stroke(wiped[1]).points.back().x, 0.25f);
}

TEST(Blend, MorphPairsSegmentsByPosition) {
  const FrameGraph a{stroke({pt(0, 0), pt(1, 0)}), stroke({pt(0, 1), pt(1, 1)}),
                     stroke({pt(0, 2), pt(1, 2)})};
  const FrameGraph b{stroke({pt(0, 0.5f), pt(1, 0.5f)})};
  MorphTrack track;
  const FrameGraph out = apply_blend_tracked(a, b, params(BlendMode::Morph, 0.5f), track);
  ASSERT_EQ(out.size(), 3u);
  const Stroke& morphed = as_stroke(out[0]);
  EXPECT_TRUE(morphed.preordered);
  EXPECT_TRUE(morphed.trimmed);
  EXPECT_FLOAT_EQ(morphed.points[0].y, 0.25f);
  for (std::size_t i : {1u, 2u}) {
    EXPECT_TRUE(as_stroke(out[i]).preordered);
    EXPECT_EQ(as_stroke(out[i]).points[0].r, 100);  // dimmed to 1 - t
    EXPECT_EQ(as_stroke(out[i]).points[0].y, static_cast<float>(i));
  }
  ASSERT_EQ(track.entries.size(), 3u);
  EXPECT_EQ(track.entries[0].orientation, MorphOrientation::Forward);
  EXPECT_EQ(track.entries[1].orientation, MorphOrientation::Unset);

  // Point with point morphs; point with stroke falls back to the dimmed pair.
  const FrameSegment p1{FrameSegment::Point{0, 0, 0, 0, 0}};
  const FrameSegment p2{FrameSegment::Point{1, 2, 255, 101, 0}};
  const FrameGraph points = apply_blend({p1}, {p2}, params(BlendMode::Morph, 0.5f));
  EXPECT_EQ(points, (FrameGraph{FrameSegment{FrameSegment::Point{0.5f, 1.0f, 128, 51, 0}}}));
  const FrameGraph mixed = apply_blend({p2}, b, params(BlendMode::Morph, 0.5f));
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(std::get<FrameSegment::Point>(mixed[0].value).r, 128);
  EXPECT_EQ(as_stroke(mixed[1]).points[0].r, 100);

  // An empty B turns every segment of A into its dimmed copy.
  const FrameGraph alone = apply_blend(a, {}, params(BlendMode::Morph, 0.25f));
  ASSERT_EQ(alone.size(), 3u);
  for (const FrameSegment& s : alone) {
    EXPECT_TRUE(as_stroke(s).preordered);
    EXPECT_EQ(as_stroke(s).points[0].r, 150);
  }
}

TEST(Blend, OpenStrokesChooseTheirDirection) {
  const FrameGraph a{stroke({pt(0, 0), pt(1, 0)})};
  const FrameGraph b{stroke({pt(1, 0), pt(0, 0)})};  // the same line drawn backwards
  MorphTrack track;
  const FrameGraph out = apply_blend_tracked(a, b, params(BlendMode::Morph, 0.5f), track);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(as_stroke(out[0]).points.front().x, 0.0f);
  EXPECT_EQ(as_stroke(out[0]).points.back().x, 1.0f);
  EXPECT_EQ(track.entries[0], (MorphTrackEntry{0.0f, true, MorphOrientation::Backward}));

  // The reverse switch inverts the choice: the morph collapses to a point
  // at the middle and is replaced by the dimmed pair.
  MorphTrack reversed;
  const FrameGraph collapsed =
      apply_blend_tracked(a, b, params(BlendMode::Morph, 0.5f, 0.0f, true), reversed);
  EXPECT_EQ(collapsed.size(), 2u);
  EXPECT_EQ(reversed.entries[0], (MorphTrackEntry{0.0f, false, MorphOrientation::Backward}));

  // Two points whose ends meet in x and y count as open.
  const FrameGraph ua{stroke({pt(0, 0, 0), pt(0, 0, 1)})};
  const FrameGraph ub{stroke({pt(1, 0, 0), pt(1, 0, 1)})};
  const FrameGraph up = apply_blend(ua, ub, params(BlendMode::Morph, 0.5f));
  ASSERT_EQ(up.size(), 1u);
  EXPECT_TRUE(as_stroke(up[0]).trimmed);
}

TEST(Blend, ClosedStrokesAreRestartedToMatch) {
  const FrameGraph a{circle(0)};
  const FrameGraph b{circle(16)};  // starts a quarter of the way round
  MorphTrack track;
  const FrameGraph out = apply_blend_tracked(a, b, params(BlendMode::Morph, 0.5f), track);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(track.entries[0], (MorphTrackEntry{0.75f, false, MorphOrientation::Forward}));
  const Stroke& s = as_stroke(out[0]);
  EXPECT_FALSE(s.trimmed);
  EXPECT_TRUE(s.preordered);
  EXPECT_NEAR(s.points.front().x, 1.0f, 1e-5f);
  EXPECT_NEAR(s.points.front().y, 0.0f, 1e-5f);
  EXPECT_EQ(s.points.back().x, s.points.front().x);
  EXPECT_EQ(s.points.back().y, s.points.front().y);
  for (const PathPoint& p : s.points) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0f, 2e-3f);

  // A repeated call with the same track keeps the alignment.
  EXPECT_EQ(apply_blend_tracked(a, b, params(BlendMode::Morph, 0.5f), track), out);
  EXPECT_EQ(track.entries[0].phase, 0.75f);

  // A seam of 0.25 completes the turn: B keeps its own start, a quarter off.
  const FrameGraph off = apply_blend(a, b, params(BlendMode::Morph, 0.5f, 0.25f));
  ASSERT_EQ(off.size(), 1u);
  EXPECT_NEAR(as_stroke(off[0]).points.front().x, 0.5f, 1e-5f);
  EXPECT_NEAR(as_stroke(off[0]).points.front().y, 0.5f, 1e-5f);
}

TEST(Blend, SignatureArrangeAndCursor) {
  std::vector<PathPoint> line{pt(0, 0), pt(64, 0)};
  const Samples s = Samples::along(line, false);
  const Samples r = Samples::along(line, true);
  double energy = 0.0;
  for (int i = 0; i < 64; ++i) {
    EXPECT_FLOAT_EQ(s.xs[i], static_cast<float>(i) - 31.5f);
    EXPECT_FLOAT_EQ(r.xs[i], 31.5f - static_cast<float>(i));
    EXPECT_EQ(s.xs[i + 64], s.xs[i]);
    energy += (i - 31.5) * (i - 31.5);
  }
  EXPECT_NEAR(s.energy, energy, 1e-3);

  const std::vector<PathPoint> square{pt(0, 0), pt(1, 0), pt(1, 1), pt(0, 1), pt(0, 0)};
  EXPECT_EQ(arrange(square, false, true, 0.25f),
            (std::vector<PathPoint>{pt(1, 0), pt(1, 1), pt(0, 1), pt(0, 0), pt(1, 0)}));
  EXPECT_EQ(arrange(square, false, true, 0.375f),
            (std::vector<PathPoint>{pt(1, 0.5f), pt(1, 1), pt(0, 1), pt(0, 0), pt(1, 0), pt(1, 0.5f)}));
  EXPECT_EQ(arrange(square, true, false, 0.375f),
            (std::vector<PathPoint>{pt(0, 0), pt(0, 1), pt(1, 1), pt(1, 0), pt(0, 0)}));

  ArcCursor cursor{square, 0, 0.25f};
  EXPECT_EQ(cursor.sample(0.5f), square.front());
  cursor.index = 2;
  cursor.start_fraction = 0.25f;
  cursor.end_fraction = 0.5f;
  EXPECT_EQ(cursor.sample(0.375f), pt(1, 0.5f));
  cursor.index = 5;
  EXPECT_EQ(cursor.sample(0.1f), square.back());
}

}  // namespace graph_ops_blend_test
}  // namespace quorvexia::engine::graph
