#pragma once

// Preparing a path frame for the laser: cutting strokes at long dark runs,
// ordering strokes to keep dark travel short, measuring a frame as a closed
// (repeating) route, and flattening strokes for the previews.
//
// Every function is pure. Strokes without points are dropped before any
// ordering or measuring step reads a first or last point.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/frame/frame.hpp"

namespace quorvexia::engine {

inline constexpr float kJumpThreshold = 0.001f;
inline constexpr float kImprovementMargin = 1e-6f;
inline constexpr std::size_t kTwoOptMinStrokes = 3;
inline constexpr std::size_t kTwoOptMaxStrokes = 256;
inline constexpr int kPassAndMoveLimit = 32;
inline constexpr std::size_t kAlternativesMinStrokes = 8;
inline constexpr std::size_t kAlternativesMaxStrokes = 32;

// Cuts every stroke at runs of at least `min_run` consecutive dark points (0
// acts as 1) and trims leading and trailing dark points of the others.
PathFrame split_dark_runs(PathFrame frame, std::uint64_t min_run);

// Appends points[f..=e] (first to last lit point within [start, end)) as a
// trimmed stroke, or nothing when the range holds no lit point.
void emit_trimmed_segment(std::span<const PathPoint> points, std::size_t start, std::size_t end,
                          PathFrame& out);

// Reverses the order of a stroke's points.
void reverse_points(std::vector<PathPoint>& points);

// Nearest neighbour from the origin, then 2-opt for 3..256 strokes. Open
// strokes may be reversed; closed strokes never are.
PathFrame nn_with_optional_2opt(PathFrame frame);

// Drops empty strokes and routes the rest through the Eulerian router.
PathFrame order_and_reverse_paths(PathFrame frame);

struct RoutedPaths {
  PathFrame strokes;
  bool kept_input_order = false;
};

// The output routing: optimises the order (with or without reversal) unless
// the frame was already ordered and its input order is nearly as good.
RoutedPaths route_paths_respecting_input_order(PathFrame frame, bool optimize_path_order,
                                               bool allow_path_reversal);

struct CyclicRouteCost {
  std::size_t jumps = 0;  // transitions whose gap exceeds 0.001
  float total = 0.0f;     // sum of all gaps

  bool operator==(const CyclicRouteCost&) const = default;
};

// Gap from the last point of each stroke to the first point of the next, the
// last stroke leading back to the first. Empty strokes take no part.
CyclicRouteCost cyclic_route_cost(std::span<const Stroke> strokes);
float cyclic_transition_distance(std::span<const Stroke> strokes);

// For 8..32 strokes: the route improved by single reversals (when allowed
// and helpful), then the route further improved by single relocations (when
// helpful). Empty strokes are left out of the work and of the results.
std::vector<PathFrame> cyclic_route_alternatives(std::span<const Stroke> strokes, bool allow_reversal);

// A stroke's place in an order: its index in the list ordered, and whether
// its points are drawn backwards.
struct PlacedStroke {
  std::uint32_t stroke = 0;
  bool reversed = false;
};

// The orders of cyclic_route_alternatives, without copying the strokes:
// `count` of them (0, 1 or 2), each list's storage kept from call to call.
struct AlternativeOrders {
  std::array<std::vector<PlacedStroke>, 2> orders;
  std::size_t count = 0;
};
void cyclic_route_alternative_orders(std::span<const Stroke> strokes, bool allow_reversal,
                                     AlternativeOrders& result);

// All stroke points in order, with a blank travel point at the end of each
// stroke but the last and at the start of each stroke but the first.
std::vector<FlatPoint> flatten_paths_with_blanking(std::span<const Stroke> strokes);
// The same points written over `out`, its storage kept.
void flatten_paths_with_blanking_into(std::span<const Stroke> strokes, std::vector<FlatPoint>& out);

}  // namespace quorvexia::engine
