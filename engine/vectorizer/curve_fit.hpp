// Replacing gently curved paths by fitted cubic curves, sampled back into
// points; paths with a sharp corner stay as they are.
#pragma once

#include <span>
#include <vector>

#include "engine/clip/draw_document.hpp"
#include "engine/input/vec.hpp"
#include "engine/vectorizer/point.hpp"

namespace quorvexia::engine::vectorizer {

struct CurveFitScratch {
  std::vector<clip::Point2> input;
  std::vector<input::Vec2> flattened;
};

// True when some vertex turns by 60° or more.
bool has_sharp_corner(std::span<const Point> points, bool closed);

// Fits and flattens `points` into `out` (colourless), or copies them when the
// path is too short, has a sharp corner or yields fewer than two anchors.
void smooth_path_curves_into(std::span<const Point> points, bool closed, CurveFitScratch& scratch,
                             std::vector<Point>& out);

}  // namespace quorvexia::engine::vectorizer
