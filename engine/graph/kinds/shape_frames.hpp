// What the shape and solid kinds share when they draw: the shape settings
// every shape starts from, reading count and per-point inputs, the number of
// outline points a resolution gives, and drawing an outline or a solid into
// a reused frame. Included only by those kinds' declarations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/clip/shape_settings.hpp"
#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/ops/shape/shape.hpp"

namespace quorvexia::engine::graph::shape_frames {

// The shape settings every shape node starts from.
clip::ShapeSettings shape_template(clip::ShapeKind kind);

// Reading the inputs of one shape node.
struct ShapeInputs {
  NodeEval& e;

  float once(std::size_t input) { return e.once(input); }
  // A count input: rounded half away from zero, limited to 0..255 (NaN is 0).
  std::uint8_t count(std::size_t input);
  // A per-point input for n points: returns the value the record receives
  // (the first one) and fills `list` with exactly n values when the input
  // is wired.
  float per_point(std::size_t input, std::size_t n, std::optional<RcVec>& list);
};

// Outline points for a record holding only the counts that shape the
// outline: ceil(length × points per unit), limited to 32..4096.
std::uint64_t outline_point_count(const clip::ShapeSettings& counts, clip::ResolutionSetting resolution);

// Hands the lists of a modulation record back to the evaluator's pool.
void return_lists(NodeEval& e, ShapePerPointModulation& mod);

// Draws an outline shape: `read_counts(in, rec, counts)` first reads the
// inputs that shape the outline (into both records), which fix the point
// count; `read_points(in, rec, mod, n)` then reads the rest for n points.
template <class ReadCounts, class ReadPoints>
void outline_into(NodeEval& e, clip::ShapeKind kind, clip::ResolutionSetting resolution,
                  ReadCounts read_counts, ReadPoints read_points, FrameGraph& out) {
  ShapeInputs in{e};
  clip::ShapeSettings rec = shape_template(kind);
  ShapePerPointModulation mod;
  clip::ShapeSettings counts = shape_template(kind);
  read_counts(in, rec, counts);
  const std::uint64_t n64 = outline_point_count(counts, resolution);
  read_points(in, rec, mod, static_cast<std::size_t>(n64));
  generate_shape_into(rec, n64, mod, out);
  return_lists(e, mod);
}

// Draws a solid: size and depth once per frame (and a segment count for the
// round ones); the generator decides the point count.
void solid_into(NodeEval& e, clip::ShapeKind kind, clip::ResolutionSetting resolution, std::size_t size,
                std::size_t depth, std::optional<std::size_t> segments, FrameGraph& out);

}  // namespace quorvexia::engine::graph::shape_frames
