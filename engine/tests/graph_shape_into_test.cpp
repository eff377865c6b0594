// The shape generators writing into a list handed back every tick: the
// result is exactly the plain form's, whatever the list held before, and a
// repeated call reuses the storage of the last one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/clip/shape_settings.hpp"
#include "engine/graph/ops/shape/shape.hpp"
#include "engine/graph/ops/shape/spectrum_bars.hpp"
#include "engine/tests/evaluator_test_access.hpp"
#include "engine/tests/graph_eval_test_util.hpp"
#include "testing/alloc_counter.hpp"

namespace quorvexia::engine::graph {
namespace graph_shape_into_test {

using clip::ShapeKind;
using clip::ShapeSettings;
using quorvexia::heap::allocation_count;

// A frame longer than any shape result (a sphere has at most 30 strokes),
// mixing strokes with both flags set, authored runs and single points.
FrameGraph dirty_frame() {
  FrameGraph f;
  for (int i = 0; i < 40; ++i) {
    const float v = static_cast<float>(i) * 0.01f;
    switch (i % 3) {
      case 0: {
        Stroke s;
        s.points.assign(7, PathPoint{v, -v, 0.5f, 1, 2, 3});
        s.trimmed = true;
        s.preordered = true;
        f.push_back(FrameSegment{std::move(s)});
        break;
      }
      case 1: {
        FrameSegment::Authored a;
        a.points.assign(5, AuthoredPoint{v, v, 9, 8, 7, true});
        f.push_back(FrameSegment{std::move(a)});
        break;
      }
      default:
        f.push_back(FrameSegment{FrameSegment::Point{v, 0.25f, 4, 5, 6}});
        break;
    }
  }
  return f;
}

FrameGraph as_frame(std::vector<Stroke> strokes) {
  FrameGraph f;
  for (Stroke& s : strokes) f.push_back(FrameSegment{std::move(s)});
  return f;
}

// Per-point values for every field, shorter than most point counts so that
// the record's values take over past their end.
ShapePerPointModulation modulation() {
  auto list = [](float base, float spread) {
    std::vector<float> v(50);
    for (std::size_t i = 0; i < v.size(); ++i) {
      const float t = static_cast<float>(i) * 0.37f;
      v[i] = base + spread * (t - std::floor(t));
    }
    return RcVec(std::move(v));
  };
  ShapePerPointModulation m;
  m.scale_x = list(0.2f, 0.7f);
  m.scale_y = list(0.1f, 0.8f);
  m.size = list(0.3f, 0.6f);
  m.phase_offset = list(-0.5f, 1.0f);
  m.wave_shape = list(0.0f, 1.0f);
  m.wave_cycles = list(0.5f, 4.0f);
  m.star_depth = list(0.0f, 1.0f);
  m.spiral_turns = list(1.0f, 6.0f);
  m.spiral_exponent = list(0.25f, 1.75f);
  return m;
}

// A second set of settings per kind that takes a different path through
// its generator (rounded corners, degenerate spiral, mirrored ring, ...).
ShapeSettings varied(ShapeKind kind) {
  ShapeSettings s;
  s.kind = kind;
  switch (kind) {
    case ShapeKind::Circle:
      s.scale_x = 0.8f;
      s.scale_y = 0.2f;
      break;
    case ShapeKind::Square:
      s.square_corner_radius = 0.25f;
      s.scale_x = 0.7f;
      break;
    case ShapeKind::Polygon:
      s.polygon_sides = 7;
      break;
    case ShapeKind::Star:
      s.star_points = 12;
      s.star_depth = 0.9f;
      break;
    case ShapeKind::Wave:
      s.wave_cycles = 0.5f;
      s.wave_shape = 1.0f;
      s.phase_offset = 0.3f;
      break;
    case ShapeKind::Rose:
      s.rose_n = 4;
      s.rose_d = 3;
      break;
    case ShapeKind::Spiral:
      s.spiral_turns = 0.0f;
      s.spiral_exponent = 2.0f;
      break;
    case ShapeKind::Spirograph:
      s.rose_n = 7;
      s.rose_d = 3;
      s.star_depth = 0.8f;
      break;
    case ShapeKind::Rosette:
      s.rose_n = 3;
      s.rose_d = 2;
      break;
    case ShapeKind::WaveformTunnel:
      s.spiral_turns = 10.0f;
      s.spiral_exponent = 0.25f;
      break;
    case ShapeKind::Line:
      s.line_pivot = clip::LinePivot::Tip;
      s.angle = 30.0f;
      s.size = 2.0f;
      break;
    case ShapeKind::Cube:
    case ShapeKind::Pyramid:
    case ShapeKind::Octahedron:
      s.size = 0.9f;
      s.depth = 0.1f;
      break;
    case ShapeKind::Sphere:
      s.segments = 24;
      break;
    case ShapeKind::Cylinder:
      s.segments = 4;
      s.depth = 0.0f;
      break;
    case ShapeKind::SpectrumBars:
      s.bar_level = 0.7f;
      s.bar_count = 5;
      s.bar_mirror = true;
      s.bar_circular = true;
      break;
  }
  return s;
}

TEST(GraphShapeInto, EveryKindMatchesThePlainFormWithoutAllocatingAgain) {
  const ShapePerPointModulation mod = modulation();
  const ShapePerPointModulation none;
  for (std::size_t k = 0; k < clip::kShapeKindNames.size(); ++k) {
    const auto kind = static_cast<ShapeKind>(k);
    ShapeSettings plain;
    plain.kind = kind;
    plain.bar_level = 0.4f;
    for (const ShapeSettings& settings : {plain, varied(kind)}) {
      for (const std::uint64_t count : {std::uint64_t{0}, std::uint64_t{200}}) {
        for (const ShapePerPointModulation* m : {&none, &mod}) {
          SCOPED_TRACE(std::string(clip::name(kind)) + " count " + std::to_string(count) +
                       (m == &mod ? " modulated" : "") + (settings == plain ? "" : " varied"));
          const FrameGraph expected = as_frame(generate_shape(settings, count, *m));
          ASSERT_FALSE(expected.empty());
          FrameGraph out = dirty_frame();
          generate_shape_into(settings, count, *m, out);
          EXPECT_EQ(out, expected);

          const std::size_t before = allocation_count();
          generate_shape_into(settings, count, *m, out);
          EXPECT_EQ(allocation_count() - before, 0u);
          EXPECT_EQ(out, expected);
        }
      }
    }
  }
}

TEST(GraphShapeInto, SpectrumBarsMatchThePlainFormWithoutAllocatingAgain) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> rising = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f, 0.6f, 0.2f};
  const std::vector<float> odd = {kNaN, 3.0f, -1.0f, 0.8f, 0.8f, 0.0f};
  const std::vector<float> zeros(12, 0.0f);
  const std::vector<float> empty;
  struct Case {
    const char* name;
    const std::vector<float>* levels;
    float notch_width;
    float scale;
  };
  const Case cases[] = {
      {"rising", &rising, 0.3f, 0.5f},          {"odd levels, wide notches", &odd, 0.9f, 0.5f},
      {"narrow notches", &rising, 0.05f, 0.8f}, {"all zero", &zeros, 0.3f, 0.5f},
      {"no levels", &empty, 0.3f, 0.5f},        {"too small to draw", &rising, 0.3f, 0.0f},
  };
  for (const Case& c : cases) {
    for (const bool mirror : {false, true}) {
      for (const bool circular : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (mirror ? " mirrored" : "") + (circular ? " ring" : ""));
        SpectrumBarsParams p;
        p.scale_x = c.scale;
        p.scale_y = c.scale;
        p.notch_width = c.notch_width;
        p.mirror = mirror;
        p.circular = circular;
        const auto res = clip::ResolutionSetting::Medium;
        const FrameGraph expected = as_frame(generate_spectrum_bars(*c.levels, p, res));
        FrameGraph out = dirty_frame();
        generate_spectrum_bars_into(*c.levels, p, res, out);
        EXPECT_EQ(out, expected);

        const std::size_t before = allocation_count();
        generate_spectrum_bars_into(*c.levels, p, res, out);
        EXPECT_EQ(allocation_count() - before, 0u);
        EXPECT_EQ(out, expected);
      }
    }
  }
}

// Shape nodes of every family with per-point inputs wired to a varying
// source (an oscillator) and to a once-per-frame one (a phasor); the curve
// takes per-point colour.
TEST(GraphShapeInto, ShapeNodesMatchThePlainFormWithoutAllocatingAgain) {
  graph::test::GraphBuilder b;
  const auto osc = b.add(kinds::Oscillator{});
  const auto phasor = b.add(kinds::Phasor{});
  struct Node {
    std::uint64_t id;
    const char* varying_input;  // wired to the oscillator
    const char* uniform_input;  // wired to the phasor
  };
  const std::vector<Node> nodes = {
      {b.add(kinds::Circle{}), "scale_x", "scale_y"},
      {b.add(kinds::Square{}), "scale_y", nullptr},
      {b.add(kinds::Polygon{}), "size", nullptr},
      {b.add(kinds::Star{}), "depth", "size"},
      {b.add(kinds::Wave{}), "cycles", "phase"},
      {b.add(kinds::Wave{}), "wave_shape", nullptr},
      {b.add(kinds::Rose{}), "size", nullptr},
      {b.add(kinds::Spiral{}), "turns", "exponent"},
      {b.add(kinds::Spirograph{}), nullptr, "size"},
      {b.add(kinds::Rosette{}), "size", nullptr},
      {b.add(kinds::WaveformTunnel{}), "size", "turns"},
      {b.add(kinds::Line{clip::LinePivot::Base}), "size", nullptr},
      {b.add(kinds::Cube{}), nullptr, "size"},
      {b.add(kinds::Pyramid{}), nullptr, nullptr},
      {b.add(kinds::Octahedron{}), nullptr, "depth"},
      {b.add(kinds::Sphere{clip::ResolutionSetting::Low}), nullptr, nullptr},
      {b.add(kinds::Cylinder{}), nullptr, "size"},
      {b.add(kinds::ParametricCurve{}), "x", "scale"},
  };
  for (const Node& n : nodes) {
    if (n.varying_input != nullptr) b.wire(n.id, n.varying_input, osc, "out");
    if (n.uniform_input != nullptr) b.wire(n.id, n.uniform_input, phasor, "out");
  }
  b.wire(nodes.back().id, "y", osc, "quadrature");
  const auto color = b.add(kinds::Color{ColorSpace::Hsv});
  b.wire(color, "channel_0", osc, "out");
  b.wire(nodes.back().id, "color", color, "color");
  const auto out_node = b.add(kinds::Output{});
  b.wire(out_node, "frame", nodes.front().id, "frame");
  const CompiledGraph g = b.compile(out_node);
  ASSERT_EQ(g.nodes.size(), b.nodes.size());

  EvalSources sources;
  sources.time_seconds = 0.3;
  Evaluator ev;
  ASSERT_TRUE(ev.evaluate_with_sources(g, sources).has_value());
  for (const Node& n : nodes) {
    const CompiledNode& cn = g.nodes[b.pos(n.id)];
    SCOPED_TRACE(std::string(cn.kind.name()));
    FrameGraph expected;
    EvaluatorTestAccess::shape_frame_into(ev, g, sources, cn, expected);
    ASSERT_FALSE(expected.empty());
    FrameGraph out = dirty_frame();
    EvaluatorTestAccess::shape_frame_into(ev, g, sources, cn, out);
    EXPECT_EQ(out, expected);

    const std::size_t before = allocation_count();
    EvaluatorTestAccess::shape_frame_into(ev, g, sources, cn, out);
    EXPECT_EQ(allocation_count() - before, 0u);
    EXPECT_EQ(out, expected);
  }
}

}  // namespace graph_shape_into_test
}  // namespace quorvexia::engine::graph
