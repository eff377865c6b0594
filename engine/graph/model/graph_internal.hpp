// Helpers shared by the node-graph model's source files; not a public
// interface.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/graph/model/node_graph.hpp"
#include "engine/graph/schema/port_schema.hpp"

namespace quorvexia::engine::graph::model_detail {

// The input keys of a schema in schema order, as owned texts for error payloads.
inline std::vector<std::string> input_keys(const NodeSchema& schema) {
  std::vector<std::string> keys;
  keys.reserve(schema.inputs.size());
  for (const InputSpec& in : schema.inputs) keys.emplace_back(in.key);
  return keys;
}

inline std::vector<std::string> output_keys(const NodeSchema& schema) {
  std::vector<std::string> keys;
  keys.reserve(schema.outputs.size());
  for (const OutputSpec& out : schema.outputs) keys.emplace_back(out.key);
  return keys;
}

// Stable id -> list position of the first node carrying it.
using FirstIndex = std::unordered_map<std::uint64_t, std::size_t>;

inline FirstIndex first_index_by_id(const NodeList& nodes) {
  FirstIndex index;
  index.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) index.try_emplace(nodes[i].stable_id, i);
  return index;
}

inline const std::size_t* find_index(const FirstIndex& index, std::uint64_t stable_id) {
  const auto it = index.find(stable_id);
  return it == index.end() ? nullptr : &it->second;
}

}  // namespace quorvexia::engine::graph::model_detail
