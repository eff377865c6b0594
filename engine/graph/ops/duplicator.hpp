#pragma once

// Duplicator: repeats every stroke and single point of a frame, each copy
// turned, scaled and shifted one step further than the one before, every
// other copy optionally mirrored. Also holds the point budget of one
// evaluated frame, which keeps chained duplicators from multiplying a frame
// past what memory and a laser can take.

#include <cstddef>

#include "engine/clip/clip_enums.hpp"
#include "engine/frame/frame.hpp"

namespace quorvexia::engine::graph {

// The most points one evaluated frame may hold (stroke points, authored-run
// points and single points all count). A laser draws a few thousand points
// per frame; the budget leaves room for a hundred copies of the densest
// generated shape while keeping any frame below a few tens of megabytes.
inline constexpr std::size_t kFramePointBudget = std::size_t{1} << 20;

// Points the frame stores: every stroke point, every authored-run point
// (blanked ones included) and one per single point.
std::size_t stored_point_count(const FrameGraph& frame);

// Going past the budget logs a warning. `warned`, when given, is the
// caller's record of having warned (each graph instance keeps its own, so
// every instance warns once); without it every call warns.

// Keeps the frame within `budget` points by dropping whole segments from its
// end. Returns whether anything was dropped.
bool enforce_frame_point_budget(FrameGraph& frame, std::size_t budget = kFramePointBudget,
                                bool* warned = nullptr);

// n = amount rounded half away from zero and limited to 1..100 (NaN counts
// as 0); with n < 2 a copy of the frame. Otherwise each stroke and single
// point is followed directly by its copies 1..n-1, copy k turned by -k/n of
// `rotation` (degrees) about the origin, scaled by scale^k and shifted by k
// times the shift; odd copies are then mirrored. Authored runs pass through
// once. Copies that would take the frame past `budget` points are left out
// (with a warning); the step angle stays that of n.
FrameGraph apply_duplicator(const FrameGraph& frame, clip::MirrorMode mirror, float amount, float rotation,
                            float scale, float shift_x, float shift_y, std::size_t budget = kFramePointBudget,
                            bool* warned = nullptr);
// The same written over `out` (never `frame` itself), reusing its storage.
void apply_duplicator_into(const FrameGraph& frame, clip::MirrorMode mirror, float amount, float rotation,
                           float scale, float shift_x, float shift_y, std::size_t budget, FrameGraph& out,
                           bool* warned = nullptr);

}  // namespace quorvexia::engine::graph
