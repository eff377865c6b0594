// Drawing a shape settings record as lit strokes: the one entry point shape
// nodes and the shape picker use.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/clip/shape_settings.hpp"
#include "engine/frame/frame.hpp"
#include "engine/graph/scalar/scalar.hpp"

namespace quorvexia::engine::graph {

// Per-point values that replace a record field for one point each. Value i
// belongs to point i of the stroke (before any closing point); an absent
// list, or an index past a list's end, leaves the record's value in force.
struct ShapePerPointModulation {
  std::optional<RcVec> scale_x;
  std::optional<RcVec> scale_y;
  std::optional<RcVec> size;
  std::optional<RcVec> phase_offset;
  std::optional<RcVec> wave_shape;
  std::optional<RcVec> wave_cycles;
  std::optional<RcVec> star_depth;
  std::optional<RcVec> spiral_turns;
  std::optional<RcVec> spiral_exponent;
};

// Requested point counts above this are drawn with this many points.
inline constexpr std::uint64_t kMaxShapePoints = std::uint64_t{1} << 20;

// The strokes of the figure the record names, for the requested point
// count. Outline kinds give exactly one non-empty stroke; the solids give
// their line models; spectrum bars give zero, one or two strokes. Every
// point is white. Never fails.
std::vector<Stroke> generate_shape(const clip::ShapeSettings& settings, std::uint64_t count,
                                   const ShapePerPointModulation& modulation = {});
// The same strokes written over `out` as its stroke segments, reusing its
// segments and their point storage.
void generate_shape_into(const clip::ShapeSettings& settings, std::uint64_t count,
                         const ShapePerPointModulation& modulation, FrameGraph& out);

}  // namespace quorvexia::engine::graph
