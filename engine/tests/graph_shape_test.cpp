#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/clip/shape_settings.hpp"
#include "engine/graph/ops/shape/shape.hpp"
#include "engine/graph/ops/shape/solids.hpp"
#include "engine/graph/ops/shape/spectrum_bars.hpp"
#include "engine/json/record.hpp"
#include "engine/json/value.hpp"

namespace qg = quorvexia::engine::graph;
namespace qc = quorvexia::engine::clip;
namespace qj = quorvexia::engine::json;
using qc::ShapeKind;
using qc::ShapeSettings;
using quorvexia::engine::PathPoint;
using quorvexia::engine::Stroke;

namespace graph_shape_test {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

ShapeSettings of_kind(ShapeKind k) {
  ShapeSettings s;
  s.kind = k;
  return s;
}

Stroke one_stroke(const ShapeSettings& s, std::uint64_t n, const qg::ShapePerPointModulation& m = {}) {
  auto strokes = qg::generate_shape(s, n, m);
  EXPECT_EQ(strokes.size(), 1u);
  return strokes.empty() ? Stroke{} : strokes.front();
}

float radius(const PathPoint& p) { return std::hypot(p.x, p.y); }

bool all_white(const Stroke& s) {
  return std::all_of(s.points.begin(), s.points.end(),
                     [](const PathPoint& p) { return p.r == 255 && p.g == 255 && p.b == 255; });
}

void expect_closed(const Stroke& s) {
  ASSERT_GE(s.points.size(), 2u);
  EXPECT_EQ(s.points.front(), s.points.back());
  EXPECT_FALSE(s.trimmed);
}

// ---- shape settings -----------------------------------------------------------

TEST(ShapeSettingsEstimates, DefaultsOfEveryKind) {
  struct Case {
    ShapeKind kind;
    float perimeter;
    std::size_t count;
  };
  const Case cases[] = {
      {ShapeKind::Circle, 3.1415927f, 64}, {ShapeKind::Square, 4.0f, 4},
      {ShapeKind::Polygon, 3.0f, 6},       {ShapeKind::Star, 3.3203f, 10},
      {ShapeKind::Wave, 1.8621f, 64},      {ShapeKind::Rose, 2.0f, 64},
      {ShapeKind::Spiral, 4.7124f, 96},    {ShapeKind::Spirograph, 9.4248f, 144},
      {ShapeKind::Rosette, 7.0686f, 144},  {ShapeKind::WaveformTunnel, 5.8905f, 120},
      {ShapeKind::Line, 1.0f, 2},          {ShapeKind::Cube, 6.0f, 24},
      {ShapeKind::Pyramid, 6.0f, 16},      {ShapeKind::Octahedron, 5.6569f, 24},
      {ShapeKind::Sphere, 18.8496f, 24},   {ShapeKind::Cylinder, 14.2832f, 32},
      {ShapeKind::SpectrumBars, 2.0f, 48},
  };
  for (const Case& c : cases) {
    const ShapeSettings s = of_kind(c.kind);
    EXPECT_NEAR(s.perimeter_estimate(), c.perimeter, 1e-4f) << qc::name(c.kind);
    EXPECT_EQ(s.minimal_geometry_count(), c.count) << qc::name(c.kind);
  }
}

TEST(ShapeSettingsEstimates, LimitsAndOddInputs) {
  ShapeSettings s = of_kind(ShapeKind::Polygon);
  s.polygon_sides = 0;  // a triangle
  EXPECT_NEAR(s.perimeter_estimate(), 6.0f * 0.5f * std::sin(3.1415927f / 3.0f), 1e-5f);
  EXPECT_EQ(s.minimal_geometry_count(), 3u);
  s.polygon_sides = 40;  // estimated as a 40-gon, counted as 12
  EXPECT_NEAR(s.perimeter_estimate(), 80.0f * 0.5f * std::sin(3.1415927f / 40.0f), 1e-5f);
  EXPECT_EQ(s.minimal_geometry_count(), 12u);

  s = of_kind(ShapeKind::Rose);
  s.rose_n = 0;
  s.rose_d = 0;  // both count as 1, but the stored values are even
  EXPECT_NEAR(s.perimeter_estimate(), 0.8f, 1e-6f);
  EXPECT_EQ(s.minimal_geometry_count(), 64u);
  s.rose_n = 13;
  s.rose_d = 1;
  EXPECT_NEAR(s.perimeter_estimate(), 4.8f, 1e-5f);
  EXPECT_EQ(s.minimal_geometry_count(), 96u);

  s = of_kind(ShapeKind::Square);
  s.square_corner_radius = 0.0005f;
  EXPECT_EQ(s.minimal_geometry_count(), 4u);
  s.square_corner_radius = 0.001f;
  EXPECT_EQ(s.minimal_geometry_count(), 36u);
  s.square_corner_radius = kNaN;
  EXPECT_EQ(s.minimal_geometry_count(), 36u);

  const std::size_t sphere[] = {12, 16, 24, 32};
  const std::size_t cylinder[] = {16, 20, 32, 48};
  for (int r = 0; r < 4; ++r) {
    ShapeSettings a = of_kind(ShapeKind::Sphere);
    a.resolution = static_cast<qc::ResolutionSetting>(r);
    EXPECT_EQ(a.minimal_geometry_count(), sphere[r]);
    a.kind = ShapeKind::Cylinder;
    EXPECT_EQ(a.minimal_geometry_count(), cylinder[r]);
  }

  s = of_kind(ShapeKind::SpectrumBars);
  s.bar_count = 0;
  EXPECT_EQ(s.minimal_geometry_count(), 12u);
  s.bar_count = 200;
  EXPECT_EQ(s.minimal_geometry_count(), 256u);

  s = of_kind(ShapeKind::Spiral);
  s.spiral_turns = 0.0f;
  EXPECT_EQ(s.perimeter_estimate(), 0.0f);
  EXPECT_EQ(s.minimal_geometry_count(), 32u);
  s.kind = ShapeKind::WaveformTunnel;
  EXPECT_EQ(s.perimeter_estimate(), 0.0f);
  EXPECT_EQ(s.minimal_geometry_count(), 96u);
  s.spiral_turns = kNaN;
  EXPECT_EQ(s.minimal_geometry_count(), 96u);

  s = of_kind(ShapeKind::Wave);
  s.wave_cycles = kNaN;  // counts as at least 1
  EXPECT_EQ(s.minimal_geometry_count(), 32u);

  for (float size : {-1.0f, kNaN}) {
    s = of_kind(ShapeKind::Line);
    s.size = size;
    EXPECT_NEAR(s.perimeter_estimate(), 0.02f, 1e-7f);
    s.kind = ShapeKind::Octahedron;
    s.depth = size;
    EXPECT_NEAR(s.perimeter_estimate(), 8.0f * std::sqrt(0.0002f), 1e-6f);
  }
}

TEST(ShapeSettingsJson, ReadsObjectAndArrayForms) {
  EXPECT_EQ(qj::from_text<ShapeSettings>("{}").value(), ShapeSettings{});
  EXPECT_EQ(qj::from_text<ShapeSettings>("[]").value(), ShapeSettings{});
  EXPECT_EQ(qj::from_text<ShapeSettings>(R"({"kind": {"Cube": null}})").value().kind, ShapeKind::Cube);
  std::vector<std::string> ignored;
  const auto tracked = qj::from_text_tree<ShapeSettings>(
      R"({"kind": "WaveformTunnel", "colour": [1, 2]})",
      [&](std::string_view, std::string_view key) { ignored.emplace_back(key); });
  EXPECT_EQ(tracked.value().kind, ShapeKind::WaveformTunnel);
  EXPECT_EQ(ignored, std::vector<std::string>{"colour"});

  const auto arr = qj::from_text<ShapeSettings>(R"(["Star", 0.25, 0.75, 1, 9])");
  ASSERT_TRUE(arr.has_value());
  ShapeSettings want;
  want.kind = ShapeKind::Star;
  want.size = 0.25f;
  want.scale_x = 0.75f;
  want.scale_y = 1.0f;
  want.polygon_sides = 9;
  EXPECT_EQ(*arr, want);

  const char* failing[] = {
      R"({"kind": "circle"})",
      R"({"size": 1, "size": 2})",
      R"({"polygon_sides": 300})",
      R"({"size": null})",
      R"("Circle")",
      R"({"line_pivot": "Middle"})",
  };
  for (const char* text : failing) EXPECT_FALSE(qj::from_text<ShapeSettings>(text).has_value()) << text;
  std::string long_array = "[\"Circle\"";
  for (int i = 1; i < 34; ++i) long_array += ", 0";
  long_array += "]";
  EXPECT_FALSE(qj::from_text<ShapeSettings>(long_array).has_value());
}

TEST(ShapeSettingsJson, WritesAllKeysAndRoundTrips) {
  ShapeSettings s;
  s.kind = ShapeKind::SpectrumBars;
  s.bar_mirror = true;
  s.line_pivot = qc::LinePivot::Tip;
  s.resolution = qc::ResolutionSetting::VeryHigh;
  s.phase_bpm_sync_rate = qc::SyncRate::Bpm8x;
  s.rose_d = 7;
  const std::string text = qj::to_json_text(s);
  for (const char* key :
       {"\"kind\":\"SpectrumBars\"", "\"line_pivot\":\"Tip\"", "\"resolution\":\"very_high\"",
        "\"phase_bpm_sync_rate\":\"bpm8x\"", "\"bar_mirror\":true", "\"rose_d\":7"})
    EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), ':'), 33);
  EXPECT_EQ(qj::from_text<ShapeSettings>(text).value(), s);

  ShapeSettings bad;
  bad.size = kNaN;
  const std::string nan_text = qj::to_json_text(bad);
  EXPECT_NE(nan_text.find("\"size\":null"), std::string::npos) << nan_text;
  EXPECT_FALSE(qj::from_text<ShapeSettings>(nan_text).has_value());

  const std::string tree = qj::to_text(qj::to_json_tree(ShapeSettings{}));
  EXPECT_EQ(tree.find("\"angle\""), 1u) << tree;
  EXPECT_NE(tree.find("\"notch_depth\":0.029999999329447746"), std::string::npos) << tree;
  EXPECT_NE(tree.find("\"inner_radius\":0.3499999940395355"), std::string::npos) << tree;
}

// ---- outline generators -----------------------------------------------------------

TEST(ShapeGenerators, CountZeroGivesEachKindsMinimum) {
  struct Case {
    ShapeKind kind;
    std::size_t points;  // closing point included
    bool closed;
  };
  const Case cases[] = {
      {ShapeKind::Circle, 4, true},    {ShapeKind::Square, 5, true},
      {ShapeKind::Polygon, 7, true},   {ShapeKind::Star, 11, true},
      {ShapeKind::Wave, 2, false},     {ShapeKind::Rose, 4, true},
      {ShapeKind::Spiral, 60, false},  {ShapeKind::Spirograph, 97, true},
      {ShapeKind::Rosette, 145, true}, {ShapeKind::WaveformTunnel, 120, false},
      {ShapeKind::Line, 2, false},
  };
  for (const Case& c : cases) {
    const Stroke s = one_stroke(of_kind(c.kind), 0);
    EXPECT_EQ(s.points.size(), c.points) << qc::name(c.kind);
    EXPECT_TRUE(all_white(s));
    EXPECT_TRUE(
        std::all_of(s.points.begin(), s.points.end(), [](const PathPoint& p) { return p.z == 0.0f; }));
    EXPECT_FALSE(s.preordered);
    EXPECT_EQ(s.trimmed, c.kind == ShapeKind::Line) << qc::name(c.kind);
    if (c.closed) expect_closed(s);
  }
}

TEST(ShapeGenerators, RunawayCountIsBounded) {
  EXPECT_EQ(one_stroke(of_kind(ShapeKind::Line), std::numeric_limits<std::uint64_t>::max()).points.size(),
            qg::kMaxShapePoints);
}

TEST(ShapeGenerators, CircleAtTemplatePointCount) {
  // A high-resolution circle node asks for ceil(32 x perimeter) points.
  const ShapeSettings s;
  const auto n = static_cast<std::uint64_t>(std::ceil(32.0f * s.perimeter_estimate()));
  ASSERT_EQ(n, 101u);
  const Stroke c = one_stroke(s, n);
  ASSERT_EQ(c.points.size(), 102u);
  expect_closed(c);
  EXPECT_FLOAT_EQ(c.points[0].x, 0.5f);
  EXPECT_FLOAT_EQ(c.points[0].y, 0.0f);
  EXPECT_GT(c.points[1].y, 0.0f);  // clockwise on screen (y down)
  for (const PathPoint& p : c.points) EXPECT_NEAR(radius(p), 0.5f, 1e-6f);

  ShapeSettings flat;
  flat.scale_x = 2.0f;
  flat.scale_y = -1.0f;
  const Stroke f = one_stroke(flat, 16);
  for (const PathPoint& p : f.points) {
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_LE(std::fabs(p.x), 1.0f);
  }
  EXPECT_FLOAT_EQ(f.points[8].x, -1.0f);
}

void expect_points(const Stroke& s, const std::vector<std::pair<float, float>>& want) {
  ASSERT_EQ(s.points.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(s.points[i].x, want[i].first, 1e-6f) << i;
    EXPECT_NEAR(s.points[i].y, want[i].second, 1e-6f) << i;
  }
}

TEST(ShapeGenerators, SharpSquareSharesPointsByEdgeLength) {
  const float third = 1.0f / 6.0f;
  expect_points(one_stroke(of_kind(ShapeKind::Square), 10), {{-0.5f, -0.5f},
                                                             {-third, -0.5f},
                                                             {third, -0.5f},  // top: 3
                                                             {0.5f, -0.5f},
                                                             {0.5f, -third},
                                                             {0.5f, third},  // right: 3
                                                             {0.5f, 0.5f},
                                                             {0.0f, 0.5f},  // bottom: 2
                                                             {-0.5f, 0.5f},
                                                             {-0.5f, 0.0f},  // left: 2
                                                             {-0.5f, -0.5f}});

  ShapeSettings thin = of_kind(ShapeKind::Square);
  thin.scale_x = 0.001f;
  thin.scale_y = 1.0f;
  // At least one point per edge, none taken away: 1, 2, 1, 2.
  expect_points(one_stroke(thin, 5), {{-0.001f, -1.0f},
                                      {0.001f, -1.0f},
                                      {0.001f, 0.0f},
                                      {0.001f, 1.0f},
                                      {-0.001f, 1.0f},
                                      {-0.001f, 0.0f},
                                      {-0.001f, -1.0f}});

  // Per-point scales act as each point's half-size.
  qg::ShapePerPointModulation m;
  m.scale_x = qg::RcVec(std::vector<float>{1.0f, 1.0f});
  m.scale_y = qg::RcVec(std::vector<float>{0.25f});
  const Stroke mod = one_stroke(of_kind(ShapeKind::Square), 10, m);
  EXPECT_NEAR(mod.points[0].x, -1.0f, 1e-6f);
  EXPECT_NEAR(mod.points[0].y, -0.25f, 1e-6f);
  EXPECT_NEAR(mod.points[1].x, -1.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(mod.points[1].y, -0.5f, 1e-6f);
  EXPECT_NEAR(mod.points[2].x, third, 1e-6f);
}

TEST(ShapeGenerators, RoundedSquare) {
  ShapeSettings s = of_kind(ShapeKind::Square);
  s.square_corner_radius = 0.5f;  // equal scales: a circle
  const Stroke c = one_stroke(s, 64);
  ASSERT_EQ(c.points.size(), 65u);
  expect_closed(c);
  for (const PathPoint& p : c.points) EXPECT_NEAR(radius(p), 0.5f, 1e-5f);
  EXPECT_NEAR(c.points[0].x, 0.0f, 1e-6f);  // starts at the top
  EXPECT_NEAR(c.points[0].y, -0.5f, 1e-6f);

  s.square_corner_radius = 0.25f;
  const Stroke r = one_stroke(s, 200);
  for (const PathPoint& p : r.points) {
    EXPECT_LE(std::fabs(p.x), 0.5f + 1e-6f);
    EXPECT_LE(std::fabs(p.y), 0.5f + 1e-6f);
    EXPECT_GT(std::hypot(std::fabs(p.x) - 0.5f, std::fabs(p.y) - 0.5f), 0.07f);  // corners cut
  }
  // A NaN radius draws sharp corners, not NaN points.
  s.square_corner_radius = kNaN;
  EXPECT_EQ(one_stroke(s, 10), one_stroke(of_kind(ShapeKind::Square), 10));
}

TEST(ShapeGenerators, PolygonSidesAndShares) {
  ShapeSettings s = of_kind(ShapeKind::Polygon);
  s.polygon_sides = 2;
  const Stroke tri = one_stroke(s, 0);
  ASSERT_EQ(tri.points.size(), 4u);
  EXPECT_NEAR(tri.points[0].x, 0.0f, 1e-6f);
  EXPECT_NEAR(tri.points[0].y, -0.5f, 1e-6f);
  s.polygon_sides = 40;
  EXPECT_EQ(one_stroke(s, 0).points.size(), 13u);

  s.polygon_sides = 3;
  const Stroke p = one_stroke(s, 7);  // sides get 3, 2, 2 points
  ASSERT_EQ(p.points.size(), 8u);
  auto corner = [](int j) {
    const float a = (static_cast<float>(j) / 3.0f) * 6.2831855f - 1.5707964f;
    return std::pair{0.5f * std::cos(a), 0.5f * std::sin(a)};
  };
  EXPECT_NEAR(p.points[3].x, corner(1).first, 1e-6f);
  EXPECT_NEAR(p.points[5].x, corner(2).first, 1e-6f);
  EXPECT_NEAR(p.points[5].y, corner(2).second, 1e-6f);
  EXPECT_NEAR(p.points[4].x, (corner(1).first + corner(2).first) / 2.0f, 1e-6f);
}

TEST(ShapeGenerators, StarDepth) {
  ShapeSettings s = of_kind(ShapeKind::Star);
  s.star_depth = 0.0f;
  for (const PathPoint& p : one_stroke(s, 10).points) EXPECT_NEAR(radius(p), 0.5f, 1e-5f);
  s.star_depth = 1.0f;
  const Stroke deep = one_stroke(s, 10);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_NEAR(radius(deep.points[i]), i % 2 ? 0.1f : 0.5f, 1e-5f) << i;
  // A per-point depth moves only the inner corners of those points.
  qg::ShapePerPointModulation m;
  m.star_depth = qg::RcVec(std::vector<float>{0.0f, 0.0f});
  const Stroke mod = one_stroke(s, 10, m);
  EXPECT_NEAR(radius(mod.points[1]), 0.5f, 1e-5f);
  EXPECT_NEAR(radius(mod.points[3]), 0.1f, 1e-5f);
}

TEST(ShapeGenerators, Wave) {
  ShapeSettings s = of_kind(ShapeKind::Wave);
  s.wave_cycles = 0.0f;
  for (float phase : {0.0f, 0.25f}) {
    s.phase_offset = phase;
    const Stroke w = one_stroke(s, 20);
    ASSERT_EQ(w.points.size(), 20u);
    EXPECT_FLOAT_EQ(w.points.front().x, -0.5f);
    EXPECT_FLOAT_EQ(w.points.back().x, 0.5f);
    for (const PathPoint& p : w.points) EXPECT_NEAR(p.y, phase == 0.0f ? 0.0f : 0.5f, 1e-6f);
  }
  // Evenly spaced along the curve.
  s = of_kind(ShapeKind::Wave);
  const Stroke w = one_stroke(s, 400);
  float lo = 1e9f, hi = 0.0f;
  for (std::size_t i = 1; i < w.points.size(); ++i) {
    const float d = std::hypot(w.points[i].x - w.points[i - 1].x, w.points[i].y - w.points[i - 1].y);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  EXPECT_LT(hi / lo, 1.05f);
  EXPECT_FLOAT_EQ(w.points.back().x, 0.5f);
  // A per-point cycles list turns the spacing off: t = o / (n - 1).
  qg::ShapePerPointModulation m;
  m.wave_cycles = qg::RcVec(std::vector<float>(50, 2.0f));
  const Stroke even = one_stroke(s, 50, m);
  EXPECT_NEAR(even.points[10].x, (2.0f * (10.0f / 49.0f) - 1.0f) * 0.5f, 1e-6f);
}

TEST(ShapeGenerators, RoseSweep) {
  ShapeSettings s = of_kind(ShapeKind::Rose);
  s.rose_n = 2;
  s.rose_d = 1;  // sweeps 2 pi: halfway is theta = pi
  Stroke r = one_stroke(s, 100);
  EXPECT_NEAR(r.points[50].x, -0.5f, 1e-5f);
  s.rose_n = 3;  // sweeps pi: halfway is theta = pi / 2, r = cos(3 pi / 2)
  r = one_stroke(s, 100);
  EXPECT_NEAR(radius(r.points[50]), 0.0f, 1e-5f);
  expect_closed(r);
}

TEST(ShapeGenerators, SpiralsAndSpirograph) {
  ShapeSettings s = of_kind(ShapeKind::Spirograph);
  s.rose_n = 5;
  s.rose_d = 3;
  EXPECT_EQ(one_stroke(s, 0).points.size(), 289u);
  for (const PathPoint& p : one_stroke(s, 0).points) EXPECT_LE(radius(p), 0.5f + 1e-5f);

  s = of_kind(ShapeKind::Spiral);
  s.size = 0.0f;
  const Stroke dot = one_stroke(s, 100);
  ASSERT_EQ(dot.points.size(), 100u);
  for (const PathPoint& p : dot.points) EXPECT_EQ(radius(p), 0.0f);

  s.size = 0.5f;
  const Stroke sp = one_stroke(s, 100);
  ASSERT_EQ(sp.points.size(), 100u);
  EXPECT_EQ(radius(sp.points.front()), 0.0f);
  EXPECT_LT(radius(sp.points.back()), 0.5f * 0.995f);  // one step short of the end
  EXPECT_GT(radius(sp.points.back()), 0.5f * 0.95f);
  float lo = 1e9f, hi = 0.0f;
  for (std::size_t i = 2; i < sp.points.size(); ++i) {
    const float d = std::hypot(sp.points[i].x - sp.points[i - 1].x, sp.points[i].y - sp.points[i - 1].y);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  EXPECT_LT(hi / lo, 1.1f);

  s = of_kind(ShapeKind::WaveformTunnel);
  s.spiral_turns = 0.0f;  // drawn with one turn
  const Stroke t = one_stroke(s, 0);
  ASSERT_EQ(t.points.size(), 40u);
  EXPECT_NEAR(t.points.front().x, 0.06f, 1e-6f);
  EXPECT_NEAR(t.points.back().x, 0.5f, 1e-5f);
}

TEST(ShapeGenerators, LinePivotsAndAngle) {
  ShapeSettings s = of_kind(ShapeKind::Line);
  s.angle = 90.0f;
  s.line_pivot = qc::LinePivot::Base;
  Stroke l = one_stroke(s, 3);
  EXPECT_TRUE(l.trimmed);
  EXPECT_NEAR(l.points.front().y, 0.0f, 1e-6f);
  EXPECT_NEAR(l.points.back().x, 0.0f, 1e-6f);
  EXPECT_NEAR(l.points.back().y, -1.0f, 1e-6f);  // straight up
  s.angle = 0.0f;
  s.line_pivot = qc::LinePivot::Center;
  l = one_stroke(s, 3);
  EXPECT_NEAR(l.points.front().x, -0.5f, 1e-6f);
  EXPECT_NEAR(l.points[1].x, 0.0f, 1e-6f);
  s.line_pivot = qc::LinePivot::Tip;
  EXPECT_NEAR(one_stroke(s, 3).points.back().x, 0.0f, 1e-6f);
  s.size = 0.0f;  // at least 0.01
  EXPECT_NEAR(one_stroke(s, 3).points.front().x, -0.02f, 1e-6f);
}

TEST(ShapeGenerators, ShortPerPointListLeavesTheRestAtRecordValues) {
  qg::ShapePerPointModulation m;
  m.scale_x = qg::RcVec(std::vector<float>{1.0f, 1.0f});
  const Stroke c = one_stroke(ShapeSettings{}, 8, m);
  EXPECT_FLOAT_EQ(c.points[0].x, 1.0f);
  EXPECT_NEAR(c.points[1].x, std::cos(6.2831855f / 8.0f), 1e-6f);
  EXPECT_NEAR(c.points[4].x, -0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(c.points.back().x, 1.0f);  // the closing copy of point 0

  ShapeSettings poly = of_kind(ShapeKind::Polygon);
  qg::ShapePerPointModulation sizes;
  sizes.size = qg::RcVec(std::vector<float>{2.0f});  // limited to 1
  const Stroke p = one_stroke(poly, 6, sizes);
  EXPECT_NEAR(radius(p.points[0]), 1.0f, 1e-6f);
  EXPECT_NEAR(radius(p.points[1]), 0.5f, 1e-6f);
}

// ---- solids -------------------------------------------------------------------

TEST(ShapeSolids, SphereRingsAndMeridians) {
  ShapeSettings s = of_kind(ShapeKind::Sphere);
  s.segments = 4;
  auto strokes = qg::generate_shape(s, 100);
  ASSERT_EQ(strokes.size(), 6u);  // 2 rings, 4 meridians
  const float thirty = 3.1415927f / 6.0f;
  for (int j = 0; j < 2; ++j) {
    const Stroke& ring = strokes[j];
    ASSERT_EQ(ring.points.size(), 33u);
    expect_closed(ring);
    const float z = (j == 0 ? -0.5f : 0.5f) * std::sin(thirty);
    for (const PathPoint& p : ring.points) {
      EXPECT_NEAR(p.z, z, 1e-6f);
      EXPECT_NEAR(radius(p), 0.5f * std::cos(thirty), 1e-6f);
    }
  }
  for (int k = 2; k < 6; ++k) {
    ASSERT_EQ(strokes[k].points.size(), 17u);
    EXPECT_NEAR(strokes[k].points.front().z, -0.5f, 1e-6f);
    EXPECT_NEAR(strokes[k].points.back().z, 0.5f, 1e-6f);
    EXPECT_FALSE(strokes[k].trimmed);
    EXPECT_FALSE(strokes[k].preordered);
  }
  EXPECT_NEAR(strokes[3].points[8].y, 0.5f, 1e-6f);  // second meridian at 90 degrees

  strokes = qg::generate_shape(s, 0);
  EXPECT_EQ(strokes[0].points.size(), 13u);
  EXPECT_EQ(strokes[2].points.size(), 7u);

  s.segments = 30;
  strokes = qg::generate_shape(s, 24);
  ASSERT_EQ(strokes.size(), 30u);  // 6 rings, 24 meridians
}

TEST(ShapeSolids, FlatSolidsCylinderAndLimits) {
  struct Case {
    ShapeKind kind;
    std::size_t strokes;
  };
  for (const Case c :
       {Case{ShapeKind::Cube, 12}, Case{ShapeKind::Pyramid, 8}, Case{ShapeKind::Octahedron, 12}}) {
    ShapeSettings s = of_kind(c.kind);
    s.size = 2.0f;    // drawn as 1
    s.depth = -1.0f;  // drawn as 0
    const auto strokes = qg::generate_shape(s, 24);
    ASSERT_EQ(strokes.size(), c.strokes) << qc::name(c.kind);
    for (const Stroke& e : strokes) {
      ASSERT_EQ(e.points.size(), 2u);
      EXPECT_TRUE(all_white(e));
      for (const PathPoint& p : e.points) {
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_LE(std::max(std::fabs(p.x), std::fabs(p.y)), 1.0f);
      }
    }
  }
  const auto pyramid = qg::generate_shape(of_kind(ShapeKind::Pyramid), 16);
  EXPECT_EQ(pyramid[4].points[1], (PathPoint{0.0f, 0.0f, 0.5f, 255, 255, 255}));
  EXPECT_EQ(pyramid[0].points[0], (PathPoint{-0.5f, -0.5f, -0.5f, 255, 255, 255}));
  const auto cube = qg::generate_shape(of_kind(ShapeKind::Cube), 24);
  EXPECT_EQ(cube[8].points[1], (PathPoint{-0.5f, -0.5f, 0.5f, 255, 255, 255}));

  ShapeSettings cyl = of_kind(ShapeKind::Cylinder);
  auto strokes = qg::generate_shape(cyl, 100);
  ASSERT_EQ(strokes.size(), 10u);
  EXPECT_EQ(strokes[0].points.size(), 49u);
  EXPECT_EQ(strokes[0].points[0].z, 0.5f);
  EXPECT_EQ(strokes[1].points[0].z, -0.5f);
  EXPECT_EQ(strokes[2].points[0].z, -0.5f);
  EXPECT_EQ(strokes[2].points[1].z, 0.5f);
  cyl.depth = 0.0f;
  for (const Stroke& st : qg::generate_shape(cyl, 32))
    for (const PathPoint& p : st.points) EXPECT_EQ(p.z, 0.0f);

  EXPECT_TRUE(qg::ShapeHandler::ring_stroke(0, 1.0f, 0.0f).points.empty());
}

// ---- spectrum bars -----------------------------------------------------------

qg::SpectrumBarsParams bars(bool mirror, bool circular) {
  qg::SpectrumBarsParams p;
  p.mirror = mirror;
  p.circular = circular;
  return p;
}

TEST(SpectrumBars, EmptyAndFlatRows) {
  const auto high = qc::ResolutionSetting::High;
  EXPECT_TRUE(qg::generate_spectrum_bars({}, bars(false, false), high).empty());

  const std::vector<float> zeros(8, 0.0f);
  auto s = qg::generate_spectrum_bars(zeros, bars(false, false), high);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(s[0].trimmed);
  EXPECT_FALSE(s[0].preordered);
  EXPECT_FLOAT_EQ(s[0].points.front().x, -0.5f);
  EXPECT_FLOAT_EQ(s[0].points.back().x, 0.5f);
  EXPECT_EQ(s[0].points.size(), 33u);  // 32 spacing steps over length 1, plus the end
  for (const PathPoint& p : s[0].points) EXPECT_FLOAT_EQ(p.y, 0.5f);

  s = qg::generate_spectrum_bars(zeros, bars(true, false), high);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(s[0].trimmed);
  for (const PathPoint& p : s[0].points) EXPECT_FLOAT_EQ(p.y, 0.0f);

  // A mirrored row too small to show anything: every level is 0.
  auto tiny = bars(true, false);
  tiny.scale_y = 0.03f;
  s = qg::generate_spectrum_bars(std::vector<float>(8, 1.0f), tiny, high);
  ASSERT_EQ(s.size(), 1u);
  for (const PathPoint& p : s[0].points) EXPECT_FLOAT_EQ(p.y, 0.0f);

  // scale_y 0: nothing rises from the base line.
  auto flat = bars(false, false);
  flat.scale_y = 0.0f;
  s = qg::generate_spectrum_bars(std::vector<float>(8, 1.0f), flat, high);
  ASSERT_EQ(s.size(), 1u);
  for (const PathPoint& p : s[0].points) EXPECT_FLOAT_EQ(p.y, 0.0f);

  // Nothing to draw at all.
  auto none = bars(false, false);
  none.scale_x = 0.0f;
  none.scale_y = 0.0f;
  EXPECT_TRUE(qg::generate_spectrum_bars(zeros, none, high).empty());

  // Through the shape record: bar_level copies, bar_count limited to 3..64.
  ShapeSettings rec = of_kind(ShapeKind::SpectrumBars);
  rec.bar_count = 0;
  rec.bar_level = 0.5f;
  const auto via_shape = qg::generate_shape(rec, 0);
  auto p = bars(false, false);
  EXPECT_EQ(via_shape, qg::generate_spectrum_bars(std::vector<float>(3, 0.5f), p, high));
}

TEST(SpectrumBars, RingsAndLevelLimits) {
  const auto high = qc::ResolutionSetting::High;
  auto ring = bars(false, true);
  ring.inner_radius = 0.1f;  // drawn as 0.2
  auto s = qg::generate_spectrum_bars(std::vector<float>(6, 0.0f), ring, high);
  ASSERT_EQ(s.size(), 1u);
  expect_closed(s[0]);
  for (const PathPoint& p : s[0].points) EXPECT_NEAR(radius(p), 0.1f, 1e-5f);
  EXPECT_NEAR(s[0].points[0].y, -0.1f, 1e-6f);  // starts at the top

  // Mirrored ring: two closed outlines, both ordered; K = min(0.5, 0.4).
  auto mirrored = bars(true, true);
  mirrored.scale_x = mirrored.scale_y = 1.0f;
  mirrored.inner_radius = 0.5f;
  s = qg::generate_spectrum_bars(std::vector<float>(10, 1.0f), mirrored, high);
  ASSERT_EQ(s.size(), 2u);
  float outer = 0.0f, inner = 1e9f;
  for (const PathPoint& p : s[0].points) outer = std::max(outer, radius(p));
  for (const PathPoint& p : s[1].points) inner = std::min(inner, radius(p));
  EXPECT_NEAR(outer, 0.9f, 1e-4f);
  EXPECT_NEAR(inner, 0.1f, 1e-4f);
  for (const Stroke& st : s) {
    EXPECT_TRUE(st.preordered);
    expect_closed(st);
  }

  // Not finite levels count as 0, levels above 1 as 1.
  const std::vector<float> odd = {kNaN, kInf, 3.0f, -kInf};
  const std::vector<float> plain = {0.0f, 0.0f, 1.0f, 0.0f};
  EXPECT_EQ(qg::generate_spectrum_bars(odd, bars(false, false), high),
            qg::generate_spectrum_bars(plain, bars(false, false), high));
}

TEST(SpectrumBars, NotchesBetweenBars) {
  qg::Skyline sky;
  sky.levels.assign(12, 0.8f);
  sky.params = bars(false, false);  // scale_x 0.5: one row unit is one frame unit
  sky.params.notch_depth = 0.03f;
  sky.params.notch_width = 0.3f;
  sky.height_scale = 1.0f;
  sky.half_notch = 0.3f * 0.5f / 12.0f;
  const auto notch = sky.boundary(0.8f, 0.8f, 0.5f, 1.0f);
  ASSERT_EQ(notch.size(), 6u);
  EXPECT_NEAR(notch[5].u - notch[0].u, 0.025f, 1e-6f);  // a square notch 0.025 wide
  EXPECT_NEAR(notch[3].u - notch[2].u, 0.025f, 1e-6f);
  EXPECT_NEAR(notch[2].v, 0.77f, 1e-6f);
  EXPECT_FLOAT_EQ(notch[0].v, 0.8f);

  const auto step = sky.boundary(0.5f, 0.0f, 0.25f, 1.0f);
  EXPECT_EQ(step, (std::vector<qg::RowPoint>{{0.25f, 0.5f}, {0.25f, 0.0f}}));

  // Too narrow for a square notch: a V down to the notch bottom.
  sky.params.notch_width = 0.1f;
  sky.half_notch = 0.1f * 0.5f / 12.0f;
  const auto v = sky.boundary(0.8f, 0.8f, 0.5f, -1.0f);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[2].u, v[3].u);
  EXPECT_NEAR(v[2].v, -0.77f, 1e-6f);          // the full notch depth below
  EXPECT_NEAR(v[5].u - v[0].u, 0.03f, 1e-6f);  // as wide as deep, in frame units
  EXPECT_FLOAT_EQ(v[0].v, -0.8f);

  // The drawn row keeps every point inside the frame of the row.
  const std::vector<float> levels = {0.2f, 0.9f, 0.9f, 0.4f, 0.0f, 0.6f};
  for (bool mirror : {false, true})
    for (bool circular : {false, true})
      for (const Stroke& st :
           qg::generate_spectrum_bars(levels, bars(mirror, circular), qc::ResolutionSetting::Low))
        for (const PathPoint& p : st.points) {
          EXPECT_LE(std::fabs(p.x), 0.5f + 1e-6f);
          EXPECT_LE(std::fabs(p.y), 0.5f + 1e-6f);
        }
}

}  // namespace graph_shape_test
