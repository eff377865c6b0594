// Diagnostic texts of the graph document's records, as test output and
// logs show them.
#pragma once

#include <string>

#include "engine/graph/model/node_graph.hpp"

namespace quorvexia::engine::graph {

// "Connection { from_node: 1, from_port: \"frame\" }",
// "InputBinding { connection: Some(...), default: 0.0 }" (None without a
// wire), "NodeSpec { kind: ..., inputs: {\"frame\": ...}, stable_id: 2,
// position: [0.0, 0.0] }" (a kind with parameters as its compact JSON), and
// the node list as "GraphNodes([...])".
std::string to_string(const Connection& c);
std::string to_string(const InputBinding& b);
std::string to_string(const NodeSpec& n);
std::string to_string(const GraphNodes& nodes);

}  // namespace quorvexia::engine::graph
