#include "engine/input/obj/contours.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvexia::engine::input::obj {

std::size_t CrossingKeyHash::operator()(const CrossingKey& k) const {
  std::size_t h = (k.a * 0x9E3779B97F4A7C15ULL) ^ (k.on_edge ? 0xD6E8FEB86659FD93ULL : 0);
  h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ULL;
  h ^= k.b * 0x94D049BB133111EBULL;
  return h ^ (h >> 29);
}

template <class Key>
std::vector<std::pair<std::vector<Key>, std::vector<std::size_t>>> walk_chains(
    const std::vector<std::pair<Key, Key>>& edges) {
  std::vector<std::pair<std::vector<Key>, std::vector<std::size_t>>> chains;
  if (edges.empty()) return chains;

  // Dense ids in key order; the start list is the id order itself.
  std::vector<Key> keys;
  keys.reserve(edges.size() * 2);
  for (const auto& [s, e] : edges) {
    keys.push_back(s);
    keys.push_back(e);
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  const auto id = [&](const Key& k) {
    return static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), k) - keys.begin());
  };

  // Adjacency as one flat list per key: (other id, edge index), in edge order.
  const std::size_t n = keys.size();
  std::vector<std::size_t> offsets(n + 1, 0);
  std::vector<std::pair<std::size_t, std::size_t>> ends(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    ends[i] = {id(edges[i].first), id(edges[i].second)};
    ++offsets[ends[i].first + 1];
    ++offsets[ends[i].second + 1];
  }
  for (std::size_t i = 0; i < n; ++i) offsets[i + 1] += offsets[i];
  std::vector<std::pair<std::size_t, std::size_t>> adjacency(offsets[n]);
  std::vector<std::size_t> fill(offsets.begin(), offsets.end() - 1);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const auto [s, e] = ends[i];
    adjacency[fill[s]++] = {e, i};
    adjacency[fill[e]++] = {s, i};
  }
  std::vector<std::size_t> degree(n);
  for (std::size_t i = 0; i < n; ++i) degree[i] = offsets[i + 1] - offsets[i];
  std::vector<std::size_t> cursor(offsets.begin(), offsets.end() - 1);  // first entry not known used
  std::vector<std::uint8_t> used(edges.size(), 0);
  std::size_t remaining = edges.size();

  // A key's degree only falls, and no key turns odd again once even (a walk
  // only stops at a key left without edges), so both scans move forward only.
  std::size_t odd_scan = 0, any_scan = 0;
  while (remaining > 0) {
    while (odd_scan < n && degree[odd_scan] % 2 == 0) ++odd_scan;
    std::size_t start = odd_scan;
    if (start == n) {
      while (any_scan < n && degree[any_scan] == 0) ++any_scan;
      if (any_scan == n) break;
      start = any_scan;
    }
    std::vector<Key> walk{keys[start]};
    std::vector<std::size_t> used_edges;
    std::size_t current = start;
    while (true) {
      std::size_t& c = cursor[current];
      while (c < offsets[current + 1] && used[adjacency[c].second]) ++c;
      if (c == offsets[current + 1]) break;
      const auto [other, edge] = adjacency[c];
      used[edge] = 1;
      --remaining;
      if (degree[current] > 0) --degree[current];
      if (degree[other] > 0) --degree[other];
      walk.push_back(keys[other]);
      used_edges.push_back(edge);
      current = other;
    }
    if (walk.size() >= 2) chains.emplace_back(std::move(walk), std::move(used_edges));
  }
  return chains;
}

template std::vector<std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> walk_chains(
    const std::vector<std::pair<std::size_t, std::size_t>>&);
template std::vector<std::pair<std::vector<CrossingKey>, std::vector<std::size_t>>> walk_chains(
    const std::vector<std::pair<CrossingKey, CrossingKey>>&);

std::vector<EdgeCrossingChain> chain_edge_crossing_segments(const std::vector<CrossingSegment>& segments,
                                                            const CrossingPositions& positions) {
  std::vector<EdgeCrossingChain> out;
  for (auto& [keys, indices] : walk_chains(segments)) {
    EdgeCrossingChain chain;
    chain.points.reserve(keys.size());
    for (const CrossingKey& k : keys) chain.points.push_back(positions.at(k));
    chain.segment_indices = std::move(indices);
    out.push_back(std::move(chain));
  }
  return out;
}

std::vector<VisibilityChain> visibility_chains_from_crossings(std::vector<EdgeCrossingChain> chains,
                                                              const std::vector<ContourSegment>& segments,
                                                              float bias_scale) {
  std::vector<VisibilityChain> out;
  out.reserve(chains.size());
  for (EdgeCrossingChain& c : chains) {
    VisibilityChain v;
    v.keys.reserve(c.segment_indices.size());
    for (std::size_t i : c.segment_indices) v.keys.emplace_back(segments[i]);
    for (std::size_t i = 1; i < c.points.size(); ++i) {
      const float bias = length(c.points[i] - c.points[i - 1]) * bias_scale;
      v.biases.push_back(std::isnan(bias) ? 0.2f : std::min(bias, 0.2f));
    }
    v.points = std::move(c.points);
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace quorvexia::engine::input::obj
