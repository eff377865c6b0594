#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/frame.hpp"
#include "engine/graph/ops/blend.hpp"
#include "testing/alloc_counter.hpp"

namespace quorvexia::engine::graph {
namespace graph_ops_into_blend_test {

using quorvexia::heap::allocation_count;

PathPoint pt(float x, float y, float z = 0.0f, std::uint8_t c = 200) { return PathPoint{x, y, z, c, c, c}; }

FrameSegment stroke(std::vector<PathPoint> pts, bool trimmed = false, bool preordered = false) {
  return FrameSegment{Stroke{std::move(pts), trimmed, preordered}};
}

FrameSegment authored(std::vector<AuthoredPoint> pts) {
  return FrameSegment{FrameSegment::Authored{std::move(pts)}};
}

FrameSegment single(float x, float y, std::uint8_t c) {
  return FrameSegment{FrameSegment::Point{x, y, c, c, c}};
}

// A closed polygon of radius r with `sides` sides, starting `start` vertices
// round from (r, 0).
FrameSegment polygon(int sides, int start = 0, float r = 1.0f, std::uint8_t c = 200) {
  std::vector<PathPoint> pts;
  for (int i = 0; i <= sides; ++i) {
    const int v = (i + start) % sides;
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(v) / static_cast<float>(sides);
    pts.push_back(pt(r * std::cos(a), r * std::sin(a), 0.0f, c));
  }
  return stroke(std::move(pts));
}

// A longer frame of every kind of segment, standing in for last tick's result.
FrameGraph dirty_frame() {
  FrameGraph f;
  for (int i = 0; i < 3; ++i) {
    f.push_back(authored({{0.1f, 0.2f, 1, 2, 3, false}, {0.3f, 0.4f, 4, 5, 6, true}}));
    f.push_back(single(0.5f, -0.5f, 7));
    f.push_back(stroke({pt(9, 9), pt(8, 8), pt(7, 7), pt(6, 6), pt(5, 5)}, true, true));
    f.push_back(stroke({}));
  }
  return f;
}

// The input frames of the table.
FrameGraph frame_a() {
  return FrameGraph{
      stroke({pt(0, 0), pt(1, 0), pt(1, 0.5f)}),
      polygon(16, 0),
      single(0.25f, 0.75f, 90),
      authored(
          {{0.0f, 0.0f, 10, 20, 30, false}, {0.5f, 0.5f, 0, 0, 0, true}, {1.0f, 0.0f, 40, 50, 60, false}}),
      stroke({pt(0, 0), pt(0, 1)}, true, true),
      stroke({}),
      stroke({pt(0.3f, 0.3f)}),
  };
}

FrameGraph frame_b() {
  return FrameGraph{
      stroke({pt(1, 1, 0.5f, 30), pt(0, 1, 0.5f, 60)}),  // open against A's open stroke, drawn backwards
      polygon(24, 5, 0.5f, 150),                         // closed against closed, turned
      single(-0.25f, 0.5f, 255),
      stroke({pt(-1, -1), pt(-0.5f, -1), pt(-0.5f, -0.5f)}),  // against an authored run: falls back
      polygon(12, 3),                                         // closed against open
      stroke({pt(0, 0), pt(1, 1)}),
      stroke({pt(0.2f, 0.2f), pt(0.2f, 0.2f)}),  // zero length: cannot morph
      stroke({pt(0.5f, 0), pt(0.5f, 1)}),        // beyond A's end: alone
  };
}

struct Case {
  const char* name;
  BlendMode mode;
  float amount;
  float seam = 0.0f;
  bool reverse = false;
};

const Case kCases[] = {
    {"cut_low", BlendMode::Cut, 0.25f},
    {"cut_high", BlendMode::Cut, 0.5f},
    {"fade_zero", BlendMode::Fade, 0.0f},
    {"fade_third", BlendMode::Fade, 0.33f},
    {"fade_over", BlendMode::Fade, 2.0f},
    {"wipe_quarter", BlendMode::Wipe, 0.25f},
    {"wipe_all", BlendMode::Wipe, 1.0f},
    {"morph_half", BlendMode::Morph, 0.5f},
    {"morph_seam", BlendMode::Morph, 0.3f, 0.4f},
    {"morph_reverse", BlendMode::Morph, 0.7f, 0.0f, true},
    {"morph_seam_reverse", BlendMode::Morph, 0.6f, 0.9f, true},
    {"morph_bad_seam", BlendMode::Morph, 0.5f, std::numeric_limits<float>::quiet_NaN()},
    {"morph_under", BlendMode::Morph, -1.0f},
    {"nan_amount", BlendMode::Fade, std::numeric_limits<float>::quiet_NaN()},
    {"inf_amount", BlendMode::Morph, std::numeric_limits<float>::infinity()},
};

BlendParams params_of(const Case& c) { return BlendParams{c.amount, c.seam, c.mode, c.reverse}; }

TEST(GraphOpsIntoBlend, IntoMatchesPlainAndReusesStorage) {
  const FrameGraph a = frame_a();
  const FrameGraph b = frame_b();
  const FrameGraph none;
  const struct {
    const char* name;
    const FrameGraph& a;
    const FrameGraph& b;
  } inputs[] = {{"a_b", a, b}, {"b_a", b, a}, {"a_empty", a, none}, {"empty_b", none, b}};
  for (const Case& c : kCases) {
    for (const auto& in : inputs) {
      SCOPED_TRACE(std::string(c.name) + " " + in.name);
      const BlendParams p = params_of(c);
      const FrameGraph expected = apply_blend(in.a, in.b, p);

      FrameGraph out = dirty_frame();
      apply_blend_into(in.a, in.b, p, out);
      EXPECT_EQ(out, expected);

      const std::size_t before = allocation_count();
      apply_blend_into(in.a, in.b, p, out);
      EXPECT_EQ(allocation_count() - before, 0u);
      EXPECT_EQ(out, expected);

      // The tracked form with a settled track: its result, its track
      // and its allocations.
      MorphTrack plain_track;
      MorphTrack into_track;
      FrameGraph tracked = dirty_frame();
      apply_blend_tracked_into(in.a, in.b, p, into_track, tracked);
      EXPECT_EQ(tracked, apply_blend_tracked(in.a, in.b, p, plain_track));
      const std::size_t tracked_before = allocation_count();
      apply_blend_tracked_into(in.a, in.b, p, into_track, tracked);
      EXPECT_EQ(allocation_count() - tracked_before, 0u);
      EXPECT_EQ(tracked, apply_blend_tracked(in.a, in.b, p, plain_track));
      EXPECT_EQ(into_track.entries, plain_track.entries);
    }
  }
}

// An animated morph: B turns and the amount moves from call to call, so the
// track's hysteresis comes into play. The into form with its own track and
// its own reused list must follow the plain form exactly.
TEST(GraphOpsIntoBlend, TrackedMorphFollowsPlainOverConsecutiveCalls) {
  const struct {
    const char* name;
    float seam;
    bool reverse;
  } runs[] = {
      {"plain", 0.0f, false}, {"seam", 0.35f, false}, {"reverse", 0.0f, true}, {"seam_reverse", 0.8f, true}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    MorphTrack plain_track;
    MorphTrack into_track;
    FrameGraph out = dirty_frame();
    for (int step = 0; step < 24; ++step) {
      SCOPED_TRACE(step);
      const FrameGraph a{polygon(32, 0), stroke({pt(0, 0), pt(1, 0), pt(1, 1)}), polygon(8, step % 8)};
      FrameGraph b{polygon(40, step), stroke({pt(1, 1), pt(1, 0), pt(0, 0)})};
      if (step % 5 != 4) b.push_back(polygon(10, 3 * step, 0.5f));  // comes and goes
      if (step % 7 == 3) b[1] = stroke({pt(1, 1), pt(1, 1)});       // falls back to the dimmed pair
      const float amount = static_cast<float>(step) / 23.0f;
      const BlendParams p{amount, run.seam, BlendMode::Morph, run.reverse};
      const FrameGraph expected = apply_blend_tracked(a, b, p, plain_track);
      apply_blend_tracked_into(a, b, p, into_track, out);
      ASSERT_EQ(out, expected);
      ASSERT_EQ(into_track.entries, plain_track.entries);
    }
    // Settled: the same inputs again allocate nothing and change nothing.
    const FrameGraph a{polygon(32, 0), stroke({pt(0, 0), pt(1, 0), pt(1, 1)}), polygon(8, 3)};
    const FrameGraph b{polygon(40, 9), stroke({pt(1, 1), pt(1, 0), pt(0, 0)}), polygon(10, 7, 0.5f)};
    const BlendParams p{0.4f, run.seam, BlendMode::Morph, run.reverse};
    apply_blend_tracked_into(a, b, p, into_track, out);
    apply_blend_tracked_into(a, b, p, into_track, out);
    const FrameGraph settled = out;
    const MorphTrack settled_track = into_track;
    const std::size_t before = allocation_count();
    apply_blend_tracked_into(a, b, p, into_track, out);
    EXPECT_EQ(allocation_count() - before, 0u);
    EXPECT_EQ(out, settled);
    EXPECT_EQ(into_track.entries, settled_track.entries);
  }
}

TEST(GraphOpsIntoBlend, ArrangeInto) {
  const std::vector<PathPoint> square{pt(0, 0), pt(1, 0), pt(1, 1), pt(0, 1), pt(0, 0)};
  const std::vector<PathPoint> line{pt(0, 0), pt(2, 0, 1), pt(2, 3)};
  const std::vector<PathPoint> one{pt(0.5f, 0.5f)};
  const std::vector<PathPoint> none;
  const struct {
    const char* name;
    const std::vector<PathPoint>& points;
    bool reverse;
    bool closed;
    float phase;
  } cases[] = {
      {"square_quarter", square, false, true, 0.25f},
      {"square_mid_edge", square, false, true, 0.375f},
      {"square_reversed", square, true, true, 0.6f},
      {"square_open", square, true, false, 0.375f},
      {"square_zero", square, false, true, 0.0f},
      {"line_open", line, false, false, 0.5f},
      {"line_closed", line, true, true, 0.9f},
      {"one_point", one, false, true, 0.5f},
      {"empty", none, false, true, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PathPoint> expected = arrange(c.points, c.reverse, c.closed, c.phase);
    std::vector<PathPoint> out(12, pt(7, 7, 7, 7));
    arrange_into(c.points, c.reverse, c.closed, c.phase, out);
    EXPECT_EQ(out, expected);
    const std::size_t before = allocation_count();
    arrange_into(c.points, c.reverse, c.closed, c.phase, out);
    EXPECT_EQ(allocation_count() - before, 0u);
    EXPECT_EQ(out, expected);
  }
}

}  // namespace graph_ops_into_blend_test
}  // namespace quorvexia::engine::graph
