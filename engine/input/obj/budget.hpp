#pragma once

// The point budget of a mesh frame: shared out among the visible polylines in
// proportion to their 3-D length, each resampled at equal arc-length spacing
// into a white stroke. The arc-length look-ups also serve hidden-line sampling.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "engine/clip/shape_settings.hpp"
#include "engine/frame/frame.hpp"
#include "engine/input/vec.hpp"

namespace quorvexia::engine::input::obj {

using Polyline3 = std::vector<Vec3>;

float polyline_length(std::span<const Vec3> points);

// Cumulative lengths: 0, then each entry the previous plus the next segment.
void cumulative_lengths(std::span<const Vec3> points, std::vector<float>& out);

// The point at arc length s (limited to the polyline) and the index of its
// segment; the last point and segment n - 2 when s lies past the table.
std::pair<Vec3, std::size_t> point_at_arc_length(std::span<const Vec3> points,
                                                 std::span<const float> cumulative, float s);

// Points per polyline adding up to `budget`: two each to the longest
// min(budget / 2, count), the rest by length with the largest remainders
// rounded up; polylines beyond those get none.
std::vector<std::size_t> allocate_point_budget(std::span<const float> lengths, std::size_t budget);

// `count` points at equal arc-length spacing from the first point to the
// last; nothing when the polyline has no length.
std::vector<Vec3> resample_polyline(std::span<const Vec3> points, std::size_t count);

// The frame's strokes: polylines of at least two points and some length get
// their share of ceil(total length × density) points (32..4096).
PathFrame budget_and_resample(const std::vector<Polyline3>& polylines, clip::ResolutionSetting level);

}  // namespace quorvexia::engine::input::obj
