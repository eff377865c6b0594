// The fourteen fixed test patterns a laser can show instead of show content
// (focus, alignment, scan speed and colour calibration). Each is built once,
// on first use, and kept for the life of the process.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/frame/frame.hpp"

namespace quorvexia::engine::test_pattern {

enum class TestPattern : std::uint8_t {
  IldaTest,
  BoundaryDiagonals,
  GridCircles,
  HorizontalFocus,
  VerticalFocus,
  ColorCalibrationRed,
  ColorCalibrationGreen,
  ColorCalibrationBlue,
  ColorCalibrationWhite,
  CornerDots,
  VelocityTest,
  ColorCalibrationRgb,
  ColorCalibrationRgbw,
  ColorShift,
};

inline constexpr std::size_t kTestPatternCount = 14;

// The pattern's name as written in code ("IldaTest", "CornerDots", ...).
std::string_view name(TestPattern pattern);

// The kept strokes of a pattern; the same list on every call.
const PathFrame& frame(TestPattern pattern);

// The pattern as a frame for the point pipeline: one authored run for the
// ILDA test frame, a stroke and two authored runs for ColorShift, one stroke
// segment per stroke otherwise.
FrameGraph frame_graph(TestPattern pattern);

// The authored points of the embedded ILDA test frame.
const std::vector<AuthoredPoint>& ilda_test_authored();

// One column of a colour calibration pattern.
struct CalibrationColumn {
  float x_start = 0.0f;
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  float x_end = 0.0f;
};

PathFrame gen_boundary_diagonals();
PathFrame gen_grid_circles();
PathFrame gen_focus_pattern(bool vertical);
PathFrame gen_color_calibration_columns(std::span<const CalibrationColumn> columns);
PathFrame gen_corner_dots();
PathFrame gen_velocity_test();
PathFrame gen_color_calibration_rgb();
PathFrame gen_color_calibration_rgbw();
PathFrame gen_color_shift();

}  // namespace quorvexia::engine::test_pattern
