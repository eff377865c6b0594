#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/frame.hpp"
#include "engine/graph/ops/colorize.hpp"

namespace quorvexia::engine::graph {
namespace graph_ops_colorize_test {

ColorArg uniform(float r, float g, float b, std::size_t count = 1000) {
  return ColorArg{ColorArg::Uniform{RgbF{r, g, b}, count}};
}

FrameSegment stroke(std::vector<PathPoint> pts, bool trimmed = false) {
  Stroke s;
  s.points = std::move(pts);
  s.trimmed = trimmed;
  return FrameSegment{std::move(s)};
}

Rgb8 rgb(const PathPoint& p) { return Rgb8{p.r, p.g, p.b}; }
Rgb8 rgb(const FrameSegment& s) {
  const auto& p = std::get<FrameSegment::Point>(s.value);
  return Rgb8{p.r, p.g, p.b};
}

FrameSegment point(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return FrameSegment{FrameSegment::Point{0, 0, r, g, b}};
}

// An open horizontal line of 11 white points over length 1.
FrameSegment white_line() {
  std::vector<PathPoint> pts;
  for (int i = 0; i <= 10; ++i) pts.push_back(PathPoint{static_cast<float>(i) / 10.0f, 0, 0, 255, 255, 255});
  return stroke(std::move(pts));
}

TEST(Colorize, TargetColourWithAndWithoutPreservedBrightnessAndSaturation) {
  EXPECT_TRUE(apply_colorize({}, uniform(1, 0, 0), false, false, 0, 1).empty());
  struct Case {
    const char* name;
    Rgb8 old;
    RgbF target;
    bool keep_brightness, keep_saturation;
    float mix;
    Rgb8 expected;
  };
  const Case cases[] = {
      {"replace", {10, 200, 30}, {1.0f, 0.5f, 0.0f}, false, false, 1.0f, {255, 128, 0}},
      {"black becomes the target", {0, 0, 0}, {0.0f, 0.0f, 1.0f}, false, false, 1.0f, {0, 0, 255}},
      {"out of range target is clamped", {0, 0, 0}, {2.0f, -1.0f, 0.0f}, false, false, 1.0f, {255, 0, 0}},
      {"mix 0 keeps the old colour", {10, 200, 30}, {1.0f, 0.0f, 0.0f}, false, false, 0.0f, {10, 200, 30}},
      {"mix 0.5 is the rounded midpoint",
       {0, 201, 30},
       {1.0f, 0.0f, 0.0f},
       false,
       false,
       0.5f,
       {128, 101, 15}},
      {"black stays black with brightness kept", {0, 0, 0}, {1.0f, 0.0f, 0.0f}, true, false, 1.0f, {0, 0, 0}},
      {"half brightness is kept", {0, 128, 0}, {1.0f, 0.0f, 0.0f}, true, false, 1.0f, {128, 0, 0}},
      {"white stays grey at the target's value",
       {255, 255, 255},
       {0.5f, 0.2f, 0.2f},
       false,
       true,
       1.0f,
       {128, 128, 128}},
      {"the hue is always the target's", {255, 0, 0}, {0.0f, 1.0f, 0.0f}, true, true, 1.0f, {0, 255, 0}},
  };
  for (const Case& c : cases) {
    const FrameGraph out =
        apply_colorize({point(c.old.r, c.old.g, c.old.b)}, uniform(c.target.r, c.target.g, c.target.b),
                       c.keep_brightness, c.keep_saturation, 0.0f, c.mix);
    ASSERT_EQ(out.size(), 1u) << c.name;
    EXPECT_EQ(rgb(out[0]), c.expected) << c.name;
  }
}

TEST(Colorize, ColoursAreCountedOverLitPointsAndRunOutToWhite) {
  const std::vector<RgbF> list{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const ColorArg per_point{std::span<const RgbF>(list)};
  const FrameGraph frame{
      FrameSegment{
          FrameSegment::Authored{{{0, 0, 9, 9, 9, false}, {0, 0, 7, 7, 7, true}, {1, 0, 9, 9, 9, false}}}},
      stroke({PathPoint{0, 0, 0, 9, 9, 9}, PathPoint{1, 0, 0, 9, 9, 9}}),
      point(1, 2, 3),
  };
  const FrameGraph out = apply_colorize(frame, per_point, false, false, 0.0f, 1.0f);
  const auto& run = std::get<FrameSegment::Authored>(out[0].value).points;
  EXPECT_EQ((Rgb8{run[0].r, run[0].g, run[0].b}), (Rgb8{255, 0, 0}));
  EXPECT_EQ((Rgb8{run[1].r, run[1].g, run[1].b}), (Rgb8{7, 7, 7}));  // blanked: untouched, not counted
  EXPECT_TRUE(run[1].blanked);
  EXPECT_EQ((Rgb8{run[2].r, run[2].g, run[2].b}), (Rgb8{0, 255, 0}));
  const auto& s = std::get<Stroke>(out[1].value);
  EXPECT_EQ(rgb(s.points[0]), (Rgb8{0, 0, 255}));
  EXPECT_EQ(rgb(s.points[1]), (Rgb8{255, 255, 255}));
  EXPECT_EQ(rgb(out[2]), (Rgb8{255, 255, 255}));

  // A uniform colour standing for fewer points than the frame has.
  const FrameGraph two =
      apply_colorize({point(0, 0, 0), point(0, 0, 0)}, uniform(0, 1, 0, 1), false, false, 0, 1);
  EXPECT_EQ(rgb(two[0]), (Rgb8{0, 255, 0}));
  EXPECT_EQ(rgb(two[1]), (Rgb8{255, 255, 255}));
}

TEST(Colorize, OpenStrokesFadeAtTheirEnds) {
  const FrameGraph frame{white_line()};
  // Fade ends 1: full brightness only in the middle.
  const FrameGraph full_out = apply_colorize(frame, uniform(1, 1, 1), false, false, 1.0f, 1.0f);
  const auto& full = std::get<Stroke>(full_out[0].value);
  EXPECT_EQ(full.points[5].r, 255);
  EXPECT_LT(full.points[4].r, 255);
  EXPECT_LT(full.points[6].r, 255);
  EXPECT_GT(full.points[0].r, 0);  // the ramp starts half a step beyond the end
  EXPECT_EQ(full.points[0].r, full.points[10].r);
  EXPECT_LT(full.points[0].r, full.points[1].r);

  // Fade ends 0.2: the middle 80 % keeps full brightness.
  const FrameGraph light_out = apply_colorize(frame, uniform(1, 1, 1), false, false, 0.2f, 1.0f);
  const auto& light = std::get<Stroke>(light_out[0].value);
  for (std::size_t i = 1; i <= 9; ++i) EXPECT_EQ(light.points[i].r, 255) << i;
  EXPECT_LT(light.points[0].r, 255);
  EXPECT_LT(light.points[10].r, 255);

  // A closed circle is never faded; the same circle marked as cut open is.
  std::vector<PathPoint> pts;
  for (int i = 0; i <= 16; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i % 16) / 16.0f;
    pts.push_back(PathPoint{std::cos(a), std::sin(a), 0, 255, 255, 255});
  }
  const auto closed = apply_colorize({stroke(pts)}, uniform(1, 1, 1), false, false, 1.0f, 1.0f);
  for (const PathPoint& p : std::get<Stroke>(closed[0].value).points) EXPECT_EQ(p.r, 255);
  const auto cut = apply_colorize({stroke(pts, true)}, uniform(1, 1, 1), false, false, 1.0f, 1.0f);
  EXPECT_LT(std::get<Stroke>(cut[0].value).points[0].r, 255);
}

}  // namespace graph_ops_colorize_test
}  // namespace quorvexia::engine::graph
