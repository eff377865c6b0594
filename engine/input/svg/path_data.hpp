#pragma once

// SVG path data ("d" attributes of drawings and font glyphs) read into
// absolute move, line, quadratic, cubic and close segments. Relative commands,
// horizontal and vertical lines, smooth curves and elliptical arcs are
// converted on the way.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/vec.hpp"

namespace quorvexia::engine::input::svg {

struct PathSegment {
  enum class Kind : std::uint8_t { MoveTo, LineTo, QuadTo, CubicTo, Close };
  Kind kind = Kind::MoveTo;
  Vec2 c1;  // QuadTo: the control point; CubicTo: the first control point
  Vec2 c2;  // CubicTo: the second control point
  Vec2 p;   // end point (MoveTo, LineTo, QuadTo, CubicTo)

  bool operator==(const PathSegment&) const = default;
};

struct PathDataError {
  std::size_t offset = 0;  // byte offset in the path data
  std::string description;
};

// Reads path data. At a malformed segment `on_error` (when given) is called
// and reading goes on at the next command letter when `resume` is set, else
// it stops; the segments read so far stay in `out`.
void parse_path_data(std::string_view d, std::vector<PathSegment>& out, bool resume,
                     const std::function<void(const PathDataError&)>& on_error = {});

// Appends the cubic pieces of an elliptical arc from `from` to `to` (radii,
// x-axis rotation in degrees, flags as in path data). A zero radius gives a
// straight line; equal end points, and any non-finite end point, radius or
// angle, give nothing.
void append_arc(std::vector<PathSegment>& out, Vec2 from, float rx, float ry, float rotation_deg,
                bool large_arc, bool sweep, Vec2 to);

}  // namespace quorvexia::engine::input::svg
