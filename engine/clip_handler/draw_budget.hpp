// Sharing a layer's point budget among drawings: between the stroke being
// drawn and the rest, among the draw nodes that reach a graph's output, and
// among the visible objects of one drawing, by flattened length with a floor
// of minimum points, rounded so the shares add up exactly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/clip/draw_document.hpp"
#include "engine/vectorizer/point.hpp"

namespace quorvexia::engine::graph {
class NodeGraph;
}

namespace quorvexia::engine::clip_handler {

// Samples per Bézier segment when a drawing is flattened for its budget.
inline constexpr std::uint32_t kDrawFlattenSamples = 24;

struct VisibleObjects {
  struct Polyline {
    std::size_t object_index = 0;
    std::vector<vectorizer::Point> points;
  };
  std::vector<Polyline> polylines;
  std::vector<float> lengths;
  std::vector<std::uint32_t> min_points;  // 1 without length, 4 closed, 2 open
};

struct DrawWeight {
  std::uint32_t min_points = 0;
  float length = 0.0f;
  friend bool operator==(const DrawWeight&, const DrawWeight&) = default;
};

struct DrawCentroids {
  std::vector<std::optional<clip::Point2>> centroids;  // one per object of the drawing
  clip::Point2 mean{0.0f, 0.0f};

  static DrawCentroids of(std::span<const clip::DrawObject> objects);
};

// Objects with at least one anchor and a colour that is not black.
VisibleObjects visible_objects(std::span<const clip::DrawObject> objects);
DrawWeight draw_weight(std::span<const clip::DrawObject> objects);

// Draw nodes feeding the output node, in the graph's node order.
std::vector<std::uint64_t> reachable_draw_nodes(const graph::NodeGraph& graph);

// Shares of `budget` in proportion to the weights (negative counts as 0;
// all zero splits evenly), rounded by largest remainder. `weights` is not
// empty.
std::vector<std::uint32_t> largest_remainder(std::span<const float> weights, std::uint32_t budget);
// Each minimum plus its share of what the minimums leave; when the minimums
// alone reach the budget they are ignored.
std::vector<std::uint32_t> allocate_budget(std::span<const float> weights,
                                           std::span<const std::uint32_t> minimums, std::uint32_t budget);

// Points the stroke being drawn takes of a budget: 20 % of it, at least 8,
// at most half of it and at most 96.
std::uint32_t provisional_share(std::uint32_t budget);

}  // namespace quorvexia::engine::clip_handler
