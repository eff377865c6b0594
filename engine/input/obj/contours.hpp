#pragma once

// View-dependent contour lines of a mesh: the crossing points where a contour
// meets the mesh's vertices and edges, the per-face segments between them,
// their joining into chains, and the chains prepared for the hidden-line test.

#include <compare>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/input/vec.hpp"

namespace quorvexia::engine::input::obj {

// Where a crossing lies: on vertex `a` (Vertex), or on the edge a-b, a < b
// (Edge). Vertex keys order before edge keys.
struct CrossingKey {
  bool on_edge = false;
  std::size_t a = 0;
  std::size_t b = 0;

  static CrossingKey vertex(std::size_t v) { return {false, v, 0}; }
  static CrossingKey edge(std::size_t p, std::size_t q) { return {true, std::min(p, q), std::max(p, q)}; }
  auto operator<=>(const CrossingKey&) const = default;
};

struct CrossingKeyHash {
  std::size_t operator()(const CrossingKey& k) const;
};

using CrossingPositions = std::unordered_map<CrossingKey, Vec3, CrossingKeyHash>;
using CrossingSegment = std::pair<CrossingKey, CrossingKey>;

// A crossing segment and the face that produced it.
struct ContourSegment {
  CrossingKey a;
  CrossingKey b;
  std::size_t face = 0;

  bool operator==(const ContourSegment&) const = default;
};

// A mesh edge carrying a feature line.
struct MeshEdge {
  std::size_t a = 0;
  std::size_t b = 0;

  bool operator==(const MeshEdge&) const = default;
};

// What a span of a chain lies on.
using SegmentKey = std::variant<ContourSegment, MeshEdge>;

struct EdgeCrossingChain {
  std::vector<Vec3> points;
  std::vector<std::size_t> segment_indices;  // one per step, one fewer than points
};

struct VisibilityChain {
  std::vector<Vec3> points;
  std::vector<SegmentKey> keys;  // span i runs from point i to point i + 1
  std::vector<float> biases;     // depth bias per span
};

// Walks an edge list into chains: each chain starts at the lowest key of odd
// remaining degree (an open end), else the lowest key with edges left, and
// follows at every key its earliest-listed free edge. Returns, per chain, the
// keys in walk order and the edge indices used. Keys must be ordered.
template <class Key>
std::vector<std::pair<std::vector<Key>, std::vector<std::size_t>>> walk_chains(
    const std::vector<std::pair<Key, Key>>& edges);

std::vector<EdgeCrossingChain> chain_edge_crossing_segments(const std::vector<CrossingSegment>& segments,
                                                            const CrossingPositions& positions);

// One visibility chain per crossing chain, keyed by the contour segments and
// biased by min(span length × bias_scale, 0.2).
std::vector<VisibilityChain> visibility_chains_from_crossings(std::vector<EdgeCrossingChain> chains,
                                                              const std::vector<ContourSegment>& segments,
                                                              float bias_scale);

}  // namespace quorvexia::engine::input::obj
