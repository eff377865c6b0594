// The "_into" forms of the placement, dimming, camera and colour operations:
// written over a list left from an earlier call they give exactly what the
// plain forms return, and a second call with the same list allocates nothing.

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/frame.hpp"
#include "engine/graph/ops/camera.hpp"
#include "engine/graph/ops/colorize.hpp"
#include "engine/graph/ops/frame_helpers.hpp"
#include "testing/alloc_counter.hpp"

namespace quorvexia::engine::graph {
namespace graph_ops_into_transform_test {

using quorvexia::heap::allocation_count;

bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Equality down to the bits of every coordinate (so -0 and 0 differ and NaN
// equals itself).
bool same_bits(const FrameSegment& a, const FrameSegment& b) {
  if (a.value.index() != b.value.index()) return false;
  if (const auto* s = std::get_if<Stroke>(&a.value)) {
    const Stroke& t = std::get<Stroke>(b.value);
    if (s->trimmed != t.trimmed || s->preordered != t.preordered || s->points.size() != t.points.size())
      return false;
    for (std::size_t i = 0; i < s->points.size(); ++i) {
      const PathPoint& p = s->points[i];
      const PathPoint& q = t.points[i];
      if (!same_bits(p.x, q.x) || !same_bits(p.y, q.y) || !same_bits(p.z, q.z) || p.r != q.r || p.g != q.g ||
          p.b != q.b) {
        return false;
      }
    }
    return true;
  }
  if (const auto* run = std::get_if<FrameSegment::Authored>(&a.value)) {
    const auto& other = std::get<FrameSegment::Authored>(b.value);
    if (run->points.size() != other.points.size()) return false;
    for (std::size_t i = 0; i < run->points.size(); ++i) {
      const AuthoredPoint& p = run->points[i];
      const AuthoredPoint& q = other.points[i];
      if (!same_bits(p.x, q.x) || !same_bits(p.y, q.y) || p.r != q.r || p.g != q.g || p.b != q.b ||
          p.blanked != q.blanked) {
        return false;
      }
    }
    return true;
  }
  const auto& p = std::get<FrameSegment::Point>(a.value);
  const auto& q = std::get<FrameSegment::Point>(b.value);
  return same_bits(p.x, q.x) && same_bits(p.y, q.y) && p.r == q.r && p.g == q.g && p.b == q.b;
}

bool same_bits(const FrameGraph& a, const FrameGraph& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same_bits(a[i], b[i])) return false;
  }
  return true;
}

PathPoint pt(float x, float y, float z, std::uint8_t r = 200, std::uint8_t g = 100, std::uint8_t b = 7) {
  return PathPoint{x, y, z, r, g, b};
}

FrameSegment stroke(std::vector<PathPoint> pts, bool trimmed = false, bool preordered = false) {
  return FrameSegment{Stroke{std::move(pts), trimmed, preordered}};
}

FrameSegment run(std::vector<AuthoredPoint> pts) {
  return FrameSegment{FrameSegment::Authored{std::move(pts)}};
}

FrameSegment point(float x, float y, std::uint8_t r = 90, std::uint8_t g = 180, std::uint8_t b = 255) {
  return FrameSegment{FrameSegment::Point{x, y, r, g, b}};
}

// A left-over list longer than any result below, with segment kinds that
// mostly differ from the inputs' at the same place, flags set and long point
// lists.
FrameGraph dirty_frame() {
  std::vector<PathPoint> many;
  for (int i = 0; i < 40; ++i) many.push_back(pt(static_cast<float>(i) * 0.01f, -0.3f, 0.2f, 1, 2, 3));
  std::vector<AuthoredPoint> authored;
  for (int i = 0; i < 30; ++i)
    authored.push_back(AuthoredPoint{0.1f, static_cast<float>(i) * 0.02f, 9, 9, 9, i % 3 == 0});
  return {point(0.9f, 0.9f),
          run(authored),
          stroke(many, true, true),
          stroke(many, true, false),
          point(-0.9f, 0.1f),
          run(authored),
          stroke({}, false, true),
          stroke(many, false, true),
          run({}),
          point(0.0f, 0.0f)};
}

// The input shapes every operation is run over.
struct FrameCase {
  std::string name;
  FrameGraph frame;
};

std::vector<FrameCase> frame_cases() {
  const FrameSegment open = stroke({pt(-0.5f, -0.25f, 0.0f), pt(0.0f, 0.5f, 0.3f, 255, 255, 255),
                                    pt(0.5f, -0.25f, -0.2f), pt(0.75f, 0.1f, 0.0f, 0, 0, 0)},
                                   true, true);
  const FrameSegment closed = stroke({pt(-0.4f, -0.4f, 0.0f), pt(0.4f, -0.4f, 0.0f, 30, 60, 90),
                                      pt(0.4f, 0.4f, 0.0f), pt(-0.4f, -0.4f, 0.0f)},
                                     false, true);
  const FrameSegment authored =
      run({AuthoredPoint{0.2f, 0.3f, 255, 0, 0, false}, AuthoredPoint{-0.6f, 0.1f, 0, 0, 0, true},
           AuthoredPoint{0.7f, -0.8f, 12, 34, 56, false}});
  return {
      {"empty frame", {}},
      {"one open stroke", {open}},
      {"closed stroke and point", {closed, point(0.25f, -0.5f)}},
      {"authored run between strokes", {open, authored, closed}},
      {"empty stroke, empty run, single points",
       {stroke({}), point(-1.0f, 1.0f), run({}), point(0.5f, 0.5f, 0, 0, 0)}},
      {"one-point stroke", {stroke({pt(0.1f, 0.2f, 0.0f)}), authored}},
  };
}

// Runs `op` once over a dirty list, expecting `expected`, then again over the
// same list, expecting the same and no allocation.
void expect_into(const std::string& label, const FrameGraph& expected,
                 const std::function<void(FrameGraph&)>& op) {
  SCOPED_TRACE(label);
  FrameGraph out = dirty_frame();
  op(out);
  EXPECT_TRUE(same_bits(out, expected));
  const std::size_t before = allocation_count();
  op(out);
  const std::size_t allocations = allocation_count() - before;
  EXPECT_EQ(allocations, 0u);
  EXPECT_TRUE(same_bits(out, expected));
}

TEST(GraphOpsIntoTransform, OutputTransformAndBrightnessMatchThePlainForms) {
  const std::array<OutputTransform, 3> transforms{
      OutputTransform{},
      OutputTransform{0.5f, -2.0f, 0.125f, -0.25f, 90.0f, false},
      OutputTransform{1.5f, 1.5f, 0.0f, 0.3f, -33.3f, true},
  };
  const std::array<float, 4> levels{1.0f, 0.5f, 2.0f, -1.0f};
  for (const FrameCase& c : frame_cases()) {
    for (const OutputTransform& t : transforms) {
      expect_into(c.name + " / rotation " + std::to_string(t.rotation), apply_output_transform(c.frame, t),
                  [&](FrameGraph& out) { apply_output_transform_into(c.frame, t, out); });
    }
    for (float level : levels) {
      expect_into(c.name + " / brightness " + std::to_string(level), apply_brightness(c.frame, level),
                  [&](FrameGraph& out) { apply_brightness_into(c.frame, level, out); });
    }
  }
}

TEST(GraphOpsIntoTransform, CameraMatchesThePlainForm) {
  // Per-point values shorter than the frame: later points read the last one.
  static constexpr std::array<float, 3> kDepth{0.0f, 2.5f, -1.0f};
  static constexpr std::array<float, 2> kPan{10.0f, -45.0f};
  std::vector<std::pair<std::string, CameraParams>> params;
  params.push_back({"default camera", CameraParams{}});
  CameraParams turned;
  turned.translate_x.uniform = 0.2f;
  turned.pan.uniform = 30.0f;
  turned.tilt.uniform = -20.0f;
  turned.roll.uniform = 15.0f;
  params.push_back({"turned", turned});
  // Pushed so far forward that parts of the frame fall behind the near plane.
  CameraParams through;
  through.translate_z.uniform = 1.9f;
  params.push_back({"near plane crossed", through});
  CameraParams per_point;
  per_point.translate_z.per_point = kDepth;
  per_point.pan.per_point = kPan;
  params.push_back({"per point", per_point});

  // A stroke running through the camera, split into two pieces.
  std::vector<FrameCase> cases = frame_cases();
  cases.push_back(
      {"stroke crossing behind the camera",
       {stroke({pt(0.5f, 0.0f, 0.0f), pt(0.5f, 0.0f, -4.0f), pt(0.5f, 0.1f, 0.0f), pt(0.1f, 0.1f, 0.0f)},
               true),
        point(0.3f, 0.3f)}});
  for (const FrameCase& c : cases) {
    for (const auto& [name, p] : params) {
      expect_into(c.name + " / " + name, apply_camera_to_frame_per_point(c.frame, p),
                  [&](FrameGraph& out) { apply_camera_to_frame_per_point_into(c.frame, p, out); });
    }
  }
}

TEST(GraphOpsIntoTransform, ColorizeInPlaceOverAReusedListAllocatesNothing) {
  static constexpr std::array<RgbF, 3> kList{RgbF{1.0f, 0.0f, 0.0f}, RgbF{0.2f, 0.9f, 0.4f},
                                             RgbF{0.0f, 0.0f, 1.0f}};
  struct Args {
    std::string name;
    ColorArg color;
    bool keep_brightness;
    bool keep_saturation;
    float fade_ends;
    float mix;
  };
  const std::vector<Args> args{
      {"plain recolour", ColorArg{ColorArg::Uniform{RgbF{0.0f, 1.0f, 0.5f}, 100}}, false, false, 0.0f, 1.0f},
      {"faded ends, half mix", ColorArg{ColorArg::Uniform{RgbF{1.0f, 0.5f, 0.0f}, 3}}, true, false, 0.6f,
       0.5f},
      {"per-point list, full fade", ColorArg{std::span<const RgbF>(kList)}, true, true, 1.0f, 1.0f},
  };
  for (const FrameCase& c : frame_cases()) {
    for (const Args& a : args) {
      const FrameGraph expected =
          apply_colorize(c.frame, a.color, a.keep_brightness, a.keep_saturation, a.fade_ends, a.mix);
      expect_into(c.name + " / " + a.name, expected, [&](FrameGraph& out) {
        out = c.frame;
        out =
            apply_colorize(std::move(out), a.color, a.keep_brightness, a.keep_saturation, a.fade_ends, a.mix);
      });
    }
  }
}

TEST(GraphOpsIntoTransform, ArcLengthsAndCornersIntoAReusedVector) {
  const std::vector<std::vector<PathPoint>> paths{
      {},
      {pt(0.3f, 0.3f, 0.0f)},
      {pt(0.0f, 0.0f, 0.0f), pt(1.0f, 0.0f, 0.0f)},
      // A square, first point repeated at the end.
      {pt(0, 0, 0), pt(1, 0, 0), pt(1, 1, 0), pt(0, 1, 0), pt(0, 0, 0)},
      // A zig-zag climbing in depth, with a repeated point.
      {pt(0, 0, 0), pt(0.5f, 0.4f, 0.1f), pt(0.5f, 0.4f, 0.1f), pt(1.0f, -0.4f, 0.3f), pt(0.2f, -0.5f, 0.6f)},
  };
  for (std::size_t k = 0; k < paths.size(); ++k) {
    SCOPED_TRACE(k);
    const std::span<const PathPoint> points(paths[k]);
    std::vector<float> arcs(64, -1.0f);
    compute_arc_lengths_into(points, arcs);
    EXPECT_EQ(arcs, compute_arc_lengths(points));
    std::size_t before = allocation_count();
    compute_arc_lengths_into(points, arcs);
    EXPECT_EQ(allocation_count() - before, 0u);

    for (bool closed : {false, true}) {
      std::vector<Corner> corners(20, Corner{99, 1.0f});
      detect_corners_with_angles_into(points, closed, 135.0f, corners);
      EXPECT_EQ(corners, detect_corners_with_angles(points, closed, 135.0f));
      before = allocation_count();
      detect_corners_with_angles_into(points, closed, 135.0f, corners);
      EXPECT_EQ(allocation_count() - before, 0u);
    }
  }
}

}  // namespace graph_ops_into_transform_test
}  // namespace quorvexia::engine::graph
