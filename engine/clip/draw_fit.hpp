// Fitting sampled points (pencil strokes, traced outlines, lit runs of a
// layer) with chains of cubic Bézier curves, and baking point lists into
// drawing objects within an anchor budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/clip/draw_document.hpp"
#include "engine/vectorizer/point.hpp"

namespace quorvexia::engine::clip {

struct CubicSegment {
  Point2 p0{};
  Point2 c1{};
  Point2 c2{};
  Point2 p3{};
  friend bool operator==(const CubicSegment&, const CubicSegment&) = default;
};

struct MaxError {
  std::size_t split = 0;
  float distance = 0.0f;
};

// Open fit of one stroke within `tolerance` (Euclidean, frame units; below
// 1e-6 or NaN acts as 1e-6). The first anchor sits on the first point, the
// last on the last point.
std::vector<Anchor> fit_cubic_beziers(std::span<const Point2> points, float tolerance);
// Fit of a closed outline: the start point is both the first and last anchor.
std::vector<Anchor> fit_cubic_beziers_closed(std::span<const Point2> points, float tolerance);

// The recursive core: appends segments approximating `points` (at least 2)
// with the given end tangents to `out`.
void fit_cubic(std::span<const Point2> points, Point2 left_tangent, Point2 right_tangent,
               std::vector<CubicSegment>& out, float error_bound);
CubicSegment generate_bezier(std::span<const Point2> points, std::span<const float> params,
                             Point2 left_tangent, Point2 right_tangent);
MaxError compute_max_error(std::span<const Point2> points, const CubicSegment& segment,
                           std::span<const float> params);
std::vector<Anchor> beziers_to_anchors(std::span<const CubicSegment> segments);

// A pencil stroke as an open drawing object.
DrawObject fit_freehand(std::uint64_t id, std::span<const Point2> points, std::array<std::uint8_t, 3> color,
                        float tolerance);

struct PointRun {
  std::vector<Point2> points;
  std::array<std::uint8_t, 3> color{255, 255, 255};
};

// One object per non-empty run, ids counting from 1; a run of 3 or more
// points whose ends lie less than 0.002 apart is closed without its last
// point.
DrawObjectList objects_at_eps(std::span<const PointRun> runs, float tolerance);

struct BakedDrawing {
  DrawObjectList objects;
  std::uint64_t anchor_count = 0;
  bool coarsened = false;  // the tolerance was raised to meet the budget
};

// Splits a flat point list at blank points into runs and fits them; while
// over a non-zero anchor budget the tolerance is doubled, at most six times.
BakedDrawing bake_points_to_objects(std::span<const vectorizer::Point> points, std::uint64_t anchor_budget,
                                    float tolerance);

}  // namespace quorvexia::engine::clip
