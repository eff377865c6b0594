#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graph/ops/shape/shape.hpp"
#include "engine/tests/graph_eval_test_util.hpp"

namespace quorvexia::engine::graph {
namespace graph_eval_shape_test {

using clip::ResolutionSetting;
using clip::ShapeKind;
using clip::ShapeSettings;
using quorvexia::engine::graph::test::GraphBuilder;

const Stroke& only_stroke(const FrameGraph& f) {
  static const Stroke kNone;
  EXPECT_EQ(f.size(), 1u);
  if (f.size() != 1 || !std::holds_alternative<Stroke>(f[0].value)) return kNone;
  return std::get<Stroke>(f[0].value);
}

FrameGraph strokes_as_frame(std::vector<Stroke> strokes) {
  FrameGraph f;
  for (Stroke& s : strokes) f.push_back(FrameSegment{std::move(s)});
  return f;
}

// The frame a single shape node produces (read from the evaluator's cache
// after evaluating an Output wired to it).
struct ShapeRun {
  GraphBuilder b;
  std::uint64_t shape = 0;
  std::uint64_t out = 0;
  Evaluator ev;

  explicit ShapeRun(NodeKind kind) {
    shape = b.add(std::move(kind));
    out = b.add(kinds::Output{});
    b.wire(out, "frame", shape, "frame");
  }
  FrameGraph run() {
    const CompiledGraph g = b.compile(out);
    EXPECT_TRUE(ev.evaluate_with_sources(g, EvalSources{}).has_value());
    const Frame* f = EvaluatorTestAccess::cached_frame(ev, b.pos(shape));
    EXPECT_NE(f, nullptr);
    return f ? **f : FrameGraph{};
  }
};

std::uint64_t expected_outline_count(ShapeSettings counts, float per_unit) {
  const float v = std::ceil(counts.perimeter_estimate() * per_unit);
  return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(v), 32, 4096);
}

TEST(GraphEvalShape, DefaultGraphDrawsItsCurve) {
  const auto g = CompiledGraph::resolve(NodeGraph::default_graph());
  ASSERT_TRUE(g.has_value());
  Evaluator ev;
  const auto frame = ev.evaluate_with_sources(*g, EvalSources{});
  ASSERT_TRUE(frame.has_value());
  const Stroke& st = only_stroke(*frame);
  ASSERT_EQ(st.points.size(), 512u);
  // A sine on x and its quadrature on y: a full white ring of radius 1.
  float min_x = 1.0f, max_x = -1.0f;
  for (const PathPoint& p : st.points) {
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0f, 1e-3f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ((std::array{p.r, p.g, p.b}), (std::array<std::uint8_t, 3>{255, 255, 255}));
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
  }
  EXPECT_LT(min_x, -0.99f);
  EXPECT_GT(max_x, 0.99f);
}

TEST(GraphEvalShape, CirclePointCountFollowsResolutionNotSize) {
  struct Case {
    ResolutionSetting resolution;
    float per_unit;
  };
  const Case cases[] = {{ResolutionSetting::Low, 12.0f},
                        {ResolutionSetting::Medium, 20.0f},
                        {ResolutionSetting::High, 32.0f},
                        {ResolutionSetting::VeryHigh, 80.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.resolution));
    const std::uint64_t n = expected_outline_count(ShapeSettings{}, c.per_unit);
    for (const float scale : {0.5f, 0.05f, 1.0f}) {
      ShapeRun r(kinds::Circle{c.resolution});
      r.b.set(r.shape, "scale_x", scale).set(r.shape, "scale_y", scale * 0.5f);
      ShapeSettings rec;
      rec.scale_x = scale;
      rec.scale_y = scale * 0.5f;
      EXPECT_EQ(r.run(), strokes_as_frame(generate_shape(rec, n)));
    }
  }
  // At high resolution the template circle needs more than the minimum.
  EXPECT_GT(expected_outline_count(ShapeSettings{}, 32.0f), 32u);
}

TEST(GraphEvalShape, WiredInputModulatesEachPoint) {
  ShapeRun r(kinds::Star{ResolutionSetting::High});
  const auto osc = r.b.add(kinds::Oscillator{clip::WaveformType::Saw});
  r.b.set(r.shape, "points", 7.4f).set(r.shape, "size", 0.3f);
  ShapeSettings counts;
  counts.kind = ShapeKind::Star;
  counts.star_points = 7;
  const std::uint64_t n = expected_outline_count(counts, 32.0f);

  // Unwired: the record alone, no per-point list.
  ShapeSettings rec = counts;
  rec.size = 0.3f;
  EXPECT_EQ(r.run(), strokes_as_frame(generate_shape(rec, n)));

  r.b.wire(r.shape, "depth", osc, "out");
  const FrameGraph wired = r.run();
  const Scalar* depth = EvaluatorTestAccess::cached_scalar(r.ev, r.b.pos(osc), 0, n);
  ASSERT_NE(depth, nullptr);
  const RcVec values = depth->to_rc_vec();
  ASSERT_EQ(values.size(), n);
  EXPECT_NE(values[0], values[n / 2]);
  ShapePerPointModulation mod;
  mod.star_depth = values;
  rec.star_depth = values[0];
  EXPECT_EQ(wired, strokes_as_frame(generate_shape(rec, n, mod)));
  EXPECT_NE(wired, strokes_as_frame(generate_shape(rec, n)));
}

TEST(GraphEvalShape, CountInputsRoundAndClamp) {
  struct Case {
    float sides;
    std::uint8_t expected;
  };
  for (const Case c : {Case{2.5f, 3}, Case{-4.0f, 0}, Case{300.0f, 255}, Case{7.49f, 7}}) {
    SCOPED_TRACE(c.sides);
    ShapeRun r(kinds::Polygon{ResolutionSetting::Medium});
    r.b.set(r.shape, "sides", c.sides);
    ShapeSettings rec;
    rec.kind = ShapeKind::Polygon;
    rec.polygon_sides = c.expected;
    EXPECT_EQ(r.run(), strokes_as_frame(generate_shape(rec, expected_outline_count(rec, 20.0f))));
  }
}

TEST(GraphEvalShape, LineAngleInTurnsAndCountFromFullLength) {
  ShapeRun r(kinds::Line{clip::LinePivot::Base, ResolutionSetting::High});
  r.b.set(r.shape, "angle", 0.25f).set(r.shape, "size", 0.2f);
  ShapeSettings counts;
  counts.kind = ShapeKind::Line;
  counts.size = 1.0f;
  ShapeSettings rec = counts;
  rec.size = 0.2f;
  rec.angle = 90.0f;
  rec.line_pivot = clip::LinePivot::Base;
  EXPECT_EQ(r.run(), strokes_as_frame(generate_shape(rec, expected_outline_count(counts, 32.0f))));
}

TEST(GraphEvalShape, RoseLikeDefaultsAndSpiralTurnsLeaveCountAlone) {
  // Unwired N and D of a Spirograph or Rosette come from the node's own
  // parameters; they shape the outline and so its point count.
  struct Case {
    NodeKind kind;
    ShapeKind shape;
  };
  const Case cases[] = {{kinds::Spirograph{7, 3, ResolutionSetting::High}, ShapeKind::Spirograph},
                        {kinds::Rosette{4, 2, ResolutionSetting::High}, ShapeKind::Rosette}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    ShapeRun r(c.kind);
    ShapeSettings rec;
    rec.kind = c.shape;
    if (const auto* k = c.kind.get_if<kinds::Spirograph>()) rec.rose_n = k->rose_n, rec.rose_d = k->rose_d;
    if (const auto* k = c.kind.get_if<kinds::Rosette>()) rec.rose_n = k->rose_n, rec.rose_d = k->rose_d;
    EXPECT_EQ(r.run(), strokes_as_frame(generate_shape(rec, expected_outline_count(rec, 32.0f))));
  }
  // A spiral's turns change its drawing but not how many points it gets.
  ShapeRun r(kinds::Spiral{ResolutionSetting::High});
  r.b.set(r.shape, "turns", 20.0f);
  ShapeSettings counts;
  counts.kind = ShapeKind::Spiral;
  ShapeSettings rec = counts;
  rec.spiral_turns = 20.0f;
  EXPECT_EQ(r.run(), strokes_as_frame(generate_shape(rec, expected_outline_count(counts, 32.0f))));
}

TEST(GraphEvalShape, SolidsTakeResolutionAndRoundedSegments) {
  ShapeRun r(kinds::Sphere{ResolutionSetting::Low});
  r.b.set(r.shape, "segments", 7.5f).set(r.shape, "size", 0.4f).set(r.shape, "depth", 0.2f);
  ShapeSettings rec;
  rec.kind = ShapeKind::Sphere;
  rec.segments = 8;
  rec.size = 0.4f;
  rec.depth = 0.2f;
  rec.resolution = ResolutionSetting::Low;
  const FrameGraph f = r.run();
  EXPECT_FALSE(f.empty());
  EXPECT_EQ(f, strokes_as_frame(generate_shape(rec, rec.minimal_geometry_count())));
}

TEST(GraphEvalShape, ParametricCurvePointsAndColours) {
  // Unwired at low resolution: 128 points at the origin in the default colour,
  // each channel limited and rounded.
  ShapeRun r(kinds::ParametricCurve{ResolutionSetting::Low, ColorTriple{1.2f, -0.1f, 0.5f}});
  {
    const FrameGraph f = r.run();
    const Stroke& st = only_stroke(f);
    ASSERT_EQ(st.points.size(), 128u);
    for (const PathPoint& p : st.points) EXPECT_EQ(p, (PathPoint{0.0f, 0.0f, 0.0f, 255, 0, 128}));
    EXPECT_FALSE(st.trimmed);
    EXPECT_FALSE(st.preordered);
  }
  // A quarter turn takes (1, 0) to (0, 1); scale applies to x and y only.
  r.b.set(r.shape, "x", 1.0f)
      .set(r.shape, "rotation", 0.25f)
      .set(r.shape, "scale", 2.0f)
      .set(r.shape, "z", 0.3f);
  {
    const FrameGraph f = r.run();
    const Stroke& st = only_stroke(f);
    ASSERT_EQ(st.points.size(), 128u);
    EXPECT_NEAR(st.points[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(st.points[0].y, 2.0f, 1e-6f);
    EXPECT_EQ(st.points[0].z, 0.3f);
  }
  // A wired x varies along the stroke.
  const auto osc = r.b.add(kinds::Oscillator{clip::WaveformType::Saw});
  r.b.set(r.shape, "rotation", 0.0f).set(r.shape, "scale", 1.0f).wire(r.shape, "x", osc, "out");
  {
    const FrameGraph f = r.run();
    const Stroke& st = only_stroke(f);
    const Scalar* xs = EvaluatorTestAccess::cached_scalar(r.ev, r.b.pos(osc), 0, 128);
    ASSERT_NE(xs, nullptr);
    ASSERT_EQ(st.points.size(), 128u);
    for (std::size_t i = 0; i < 128; ++i) EXPECT_EQ(st.points[i].x, xs->at(i)) << i;
    EXPECT_NE(st.points[0].x, st.points[64].x);
  }
}

}  // namespace graph_eval_shape_test
}  // namespace quorvexia::engine::graph
