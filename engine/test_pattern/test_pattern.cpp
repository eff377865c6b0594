#include "engine/test_pattern/test_pattern.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/frame/authored.hpp"
#include "engine/input/ilda_loader.hpp"
#include "engine/test_pattern/ilda_test_pattern_data.hpp"
#include "engine/util/log.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::test_pattern {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Rgb {
  std::uint8_t r, g, b;
};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};

PathPoint at(float x, float y, Rgb c) { return PathPoint{x, y, 0.0f, c.r, c.g, c.b}; }

// n points from a to b, point i at a + (b - a) * i / (n - 1).
Stroke line(float ax, float ay, float bx, float by, int n, Rgb c) {
  Stroke s;
  s.points.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    s.points.push_back(at(ax + (bx - ax) * t, ay + (by - ay) * t, c));
  }
  return s;
}

// Point j of `segments` steps round a circle, the last one closing it.
Stroke circle(float cx, float cy, float r, int segments, Rgb c) {
  Stroke s;
  for (int j = 0; j <= segments; ++j) {
    const float a = static_cast<float>(j) * 2.0f * kPi / static_cast<float>(segments);
    s.points.push_back(at(cx + r * std::cos(a), cy + r * std::sin(a), c));
  }
  return s;
}

// The colour shift lines: 60 points across, coloured by which side of the
// centre they lie, and a closing point at the right end.
std::vector<PathPoint> shift_line(float y, bool white_left) {
  std::vector<PathPoint> points;
  for (int i = 0; i < 60; ++i) {
    const float x = -0.8f + 1.6f * static_cast<float>(i) / 60.0f;
    const bool white = white_left ? x <= 0.0f : x >= 0.0f;
    points.push_back(at(x, y, white ? kWhite : kBlack));
  }
  points.push_back(at(0.8f, y, white_left ? kBlack : kWhite));
  return points;
}

FrameSegment::Authored as_authored(const std::vector<PathPoint>& points) {
  FrameSegment::Authored run;
  for (const PathPoint& p : points) run.points.push_back(AuthoredPoint{p.x, p.y, p.r, p.g, p.b, false});
  return run;
}

[[noreturn]] void invalid_embedded_pattern() {
  log::get("quorvexia_engine::test_pattern").error("embedded ILDA test pattern is invalid");
  std::abort();
}

constexpr std::array<std::string_view, kTestPatternCount> kNames = {"IldaTest",
                                                                    "BoundaryDiagonals",
                                                                    "GridCircles",
                                                                    "HorizontalFocus",
                                                                    "VerticalFocus",
                                                                    "ColorCalibrationRed",
                                                                    "ColorCalibrationGreen",
                                                                    "ColorCalibrationBlue",
                                                                    "ColorCalibrationWhite",
                                                                    "CornerDots",
                                                                    "VelocityTest",
                                                                    "ColorCalibrationRgb",
                                                                    "ColorCalibrationRgbw",
                                                                    "ColorShift"};

PathFrame single_column(Rgb c) {
  const CalibrationColumn column{-0.8f, c.r, c.g, c.b, 0.8f};
  return gen_color_calibration_columns(std::span(&column, 1));
}

}  // namespace

std::string_view name(TestPattern pattern) { return kNames[static_cast<std::size_t>(pattern)]; }

const std::vector<AuthoredPoint>& ilda_test_authored() {
  static const std::vector<AuthoredPoint> points = [] {
    auto frames = input::load_ilda_from_bytes(kIldaTestPatternFile);
    if (!frames || frames->empty()) invalid_embedded_pattern();
    return std::move(frames->front());
  }();
  return points;
}

PathFrame gen_boundary_diagonals() {
  return {line(-1, -1, 1, -1, 40, kGreen), line(1, -1, 1, 1, 40, kGreen),  line(1, 1, -1, 1, 40, kGreen),
          line(-1, 1, -1, -1, 40, kGreen), line(-1, -1, 1, 1, 60, kGreen), line(-1, 1, 1, -1, 60, kGreen)};
}

PathFrame gen_grid_circles() {
  PathFrame out;
  for (float x : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) out.push_back(line(x, -1, x, 1, 30, kWhite));
  for (float y : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) out.push_back(line(-1, y, 1, y, 30, kWhite));
  for (float r : {0.25f, 0.5f, 0.75f, 1.0f}) out.push_back(circle(0, 0, r, 64, kCyan));
  return out;
}

PathFrame gen_focus_pattern(bool vertical) {
  PathFrame out;
  auto oriented = [&](float along, float across0, float across1, int n, Rgb c) {
    return vertical ? line(along, across0, along, across1, n, c) : line(across0, along, across1, along, n, c);
  };
  for (int k = 0; k <= 8; ++k) {
    const float p = -1.0f + 0.25f * static_cast<float>(k);
    out.push_back(oriented(p, -1, 1, 40, kWhite));
  }
  for (int k = 0; k <= 8; ++k) {
    const float p = -1.0f + 0.25f * static_cast<float>(k);
    for (float edge : {-1.0f, 1.0f}) {
      out.push_back(vertical ? line(p - 0.03f, edge, p + 0.03f, edge, 6, kYellow)
                             : line(edge, p - 0.03f, edge, p + 0.03f, 6, kYellow));
    }
  }
  return out;
}

PathFrame gen_color_calibration_columns(std::span<const CalibrationColumn> columns) {
  PathFrame out;
  for (const CalibrationColumn& c : columns) {
    for (int band = 0; band < 5; ++band) {
      const float level = 0.2f * static_cast<float>(band) + 0.2f;
      const float y = -0.8f + 0.4f * static_cast<float>(band);
      auto scaled = [&](std::uint8_t v) {
        return truncated_channel(level * static_cast<float>(v));
      };
      const Rgb colour{scaled(c.r), scaled(c.g), scaled(c.b)};
      const int n = std::min(static_cast<int>(40.0f / level), 160);
      Stroke s;
      for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(std::max(n - 1, 1));
        s.points.push_back(at(c.x_start + (c.x_end - c.x_start) * t, y, colour));
      }
      out.push_back(std::move(s));
    }
  }
  return out;
}

PathFrame gen_corner_dots() {
  PathFrame out;
  for (auto [x, y] : {std::array{-0.95f, -0.95f}, {0.95f, -0.95f}, {0.95f, 0.95f}, {-0.95f, 0.95f}}) {
    Stroke s;
    s.points.push_back(at(x, y, kWhite));
    out.push_back(std::move(s));
  }
  return out;
}

PathFrame gen_velocity_test() {
  auto vertex = [](int k) {
    const float theta = static_cast<float>(k % 10) * 2.0f * kPi / 10.0f - kPi / 2.0f;
    const float rho = k % 2 == 0 ? 0.45f : 0.18f;
    return std::array{-0.5f + rho * std::cos(theta), rho * std::sin(theta)};
  };
  Stroke star;
  const auto v0 = vertex(0);
  star.points.push_back(at(v0[0], v0[1], kYellow));
  for (int k = 1; k <= 10; ++k) {
    const auto a = vertex(k - 1);
    const auto b = vertex(k);
    for (int i = 1; i <= 7; ++i) {
      const float f = 0.125f * static_cast<float>(i);
      star.points.push_back(at(a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, kYellow));
    }
    star.points.push_back(at(b[0], b[1], kYellow));
  }
  Stroke ring;
  for (int j = 0; j < 80; ++j) {
    const float a = static_cast<float>(j) * 2.0f * kPi / 80.0f;
    ring.points.push_back(at(0.5f + 0.45f * std::cos(a), 0.45f * std::sin(a), kCyan));
  }
  ring.points.push_back(at(0.95f, 0.0f, kCyan));
  return {std::move(star), std::move(ring)};
}

PathFrame gen_color_calibration_rgb() {
  const std::array<CalibrationColumn, 3> columns{
      {{-0.9f, 255, 0, 0, -0.35f}, {-0.25f, 0, 255, 0, 0.3f}, {0.4f, 0, 0, 255, 0.95f}}};
  return gen_color_calibration_columns(columns);
}

PathFrame gen_color_calibration_rgbw() {
  const std::array<CalibrationColumn, 4> columns{{{-0.9f, 255, 0, 0, -0.55f},
                                                  {-0.42f, 0, 255, 0, -0.07f},
                                                  {0.07f, 0, 0, 255, 0.42f},
                                                  {0.55f, 255, 255, 255, 0.9f}}};
  return gen_color_calibration_columns(columns);
}

PathFrame gen_color_shift() {
  Stroke low, high;
  low.points = shift_line(-0.4f, true);
  high.points = shift_line(0.4f, false);
  return {line(0, -0.8f, 0, 0.8f, 40, kRed), std::move(low), std::move(high)};
}

const PathFrame& frame(TestPattern pattern) {
  switch (pattern) {
    case TestPattern::IldaTest: {
      static const PathFrame f = convert_authored_to_path_frame(ilda_test_authored());
      return f;
    }
    case TestPattern::BoundaryDiagonals: {
      static const PathFrame f = gen_boundary_diagonals();
      return f;
    }
    case TestPattern::GridCircles: {
      static const PathFrame f = gen_grid_circles();
      return f;
    }
    case TestPattern::HorizontalFocus: {
      static const PathFrame f = gen_focus_pattern(false);
      return f;
    }
    case TestPattern::VerticalFocus: {
      static const PathFrame f = gen_focus_pattern(true);
      return f;
    }
    case TestPattern::ColorCalibrationRed: {
      static const PathFrame f = single_column(kRed);
      return f;
    }
    case TestPattern::ColorCalibrationGreen: {
      static const PathFrame f = single_column(kGreen);
      return f;
    }
    case TestPattern::ColorCalibrationBlue: {
      static const PathFrame f = single_column(Rgb{0, 0, 255});
      return f;
    }
    case TestPattern::ColorCalibrationWhite: {
      static const PathFrame f = single_column(kWhite);
      return f;
    }
    case TestPattern::CornerDots: {
      static const PathFrame f = gen_corner_dots();
      return f;
    }
    case TestPattern::VelocityTest: {
      static const PathFrame f = gen_velocity_test();
      return f;
    }
    case TestPattern::ColorCalibrationRgb: {
      static const PathFrame f = gen_color_calibration_rgb();
      return f;
    }
    case TestPattern::ColorCalibrationRgbw: {
      static const PathFrame f = gen_color_calibration_rgbw();
      return f;
    }
    case TestPattern::ColorShift: {
      static const PathFrame f = gen_color_shift();
      return f;
    }
  }
  static const PathFrame none;
  return none;
}

FrameGraph frame_graph(TestPattern pattern) {
  FrameGraph out;
  if (pattern == TestPattern::IldaTest) {
    out.push_back(FrameSegment{FrameSegment::Authored{ilda_test_authored()}});
    return out;
  }
  if (pattern == TestPattern::ColorShift) {
    out.push_back(FrameSegment{line(0, -0.8f, 0, 0.8f, 40, kRed)});
    out.push_back(FrameSegment{as_authored(shift_line(-0.4f, true))});
    out.push_back(FrameSegment{as_authored(shift_line(0.4f, false))});
    return out;
  }
  for (const Stroke& s : frame(pattern)) out.push_back(FrameSegment{s});
  return out;
}

}  // namespace quorvexia::engine::test_pattern
