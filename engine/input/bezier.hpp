#pragma once

// Flattening of quadratic and cubic Bézier curves into polylines by adaptive
// subdivision, shared by SVG drawings, glyph outlines and the vectorizer's
// curve smoothing.

#include <vector>

#include "engine/input/vec.hpp"

namespace quorvexia::engine::input {

// Deepest subdivision: 2^16 pieces are far below any tolerance a drawing uses,
// and the limit keeps a curve that never becomes flat from running away.
inline constexpr int kMaxFlattenDepth = 16;

// Append the curve's points after `start`, ending exactly on `end`. A piece is
// flat when every control point lies within `tolerance` of the chord. A curve
// with a non-finite point appends nothing.
void flatten_quad(std::vector<Vec2>& out, Vec2 start, Vec2 control, Vec2 end, float tolerance);
void flatten_cubic(std::vector<Vec2>& out, Vec2 start, Vec2 control1, Vec2 control2, Vec2 end,
                   float tolerance);

}  // namespace quorvexia::engine::input
