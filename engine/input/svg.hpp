#pragma once

// SVG drawings: the outlines of an SVG file as coloured polylines in frame
// coordinates, ordered for short blanked travel, and their even resampling
// into strokes or flat points.

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/frame/rgb.hpp"
#include "engine/input/vec.hpp"

namespace quorvexia::engine::input {

namespace svg {
struct GroupNode;
}

// One outline: at least two points in frame coordinates, one colour.
struct SvgPath {
  std::vector<Vec2> points;
  Rgb8 colour;

  bool operator==(const SvgPath&) const = default;
};

struct SvgContent {
  std::vector<SvgPath> paths;  // drawing order
  float total_length = 0.0f;   // sum of the outlines' lengths, travel not counted

  // One stroke per outline, points every total_length / n (total_length for
  // n = 1) plus each outline's ends. Empty for n = 0.
  PathFrame sample_to_path_frame(std::size_t n) const;
  // The same walk as lit points, with a blank travel point before every
  // outline but the first.
  std::vector<FlatPoint> sample_to_points(std::size_t n) const;
};

// Errors: "Failed to read SVG: {}", "Failed to parse SVG: {}", "Invalid SVG
// size", and the media budget message for a file above 512 MiB.
std::expected<SvgContent, std::string> load_svg(const std::string& path);
// The same from the document text.
std::expected<SvgContent, std::string> load_svg_from_text(std::string_view text);

// Where the canvas sits in the frame: the drawing is centred in a square of
// side `size` and mapped onto -1..1, its top edge to y = +1.
struct SvgNormalisation {
  float size = 1.0f;
  float offset_x = 0.0f;
  float offset_y = 0.0f;
};

// Converts every path below `group`, recursively, appending to `out`.
void process_group(const svg::GroupNode& group, const SvgNormalisation& norm, std::vector<SvgPath>& out,
                   float tolerance);

// Orders outlines greedily from (0, 0), then improves the order by segment
// reversals; open outlines may be reversed, closed ones keep their direction.
void order_svg_paths(std::vector<SvgPath>& paths);

}  // namespace quorvexia::engine::input
