// Entry points of the node graph's JSON form. The record functions
// (read_json / write_json) are declared with the document in node_graph.hpp;
// these wrap them for callers that hold a whole graph.
//
// Two writings exist: direct text in declaration order (node members "kind",
// "inputs", "stable_id", "position"; 32-bit floats in their shortest text)
// and a generic JSON value whose objects are in byte order of their keys
// ("inputs", "kind", "position", "stable_id"; floats widened to 64 bits).
// Both read back to equal graphs. Reading checks the form only, never the
// graph's rules (see NodeGraph::validate).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "engine/graph/model/node_graph.hpp"
#include "engine/json/error.hpp"
#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"

namespace quorvexia::engine::graph {

// Direct writing, compact or pretty.
std::string graph_to_json_text(const NodeGraph& graph, json::Style style = json::Style::Compact);
// Text for a file on disk: pretty, and a non-finite number is replaced by
// the field's default (with a warning) so the file always reads back.
std::string graph_to_file_text(const NodeGraph& graph);
// Writing through a generic JSON value, to be placed in a larger document.
json::Value graph_to_json_value(const NodeGraph& graph);

// Reads a graph from an already parsed document tree (the value under
// "graph", "internal_graph", ...). A graph read this way is unvalidated.
std::expected<NodeGraph, json::Error> graph_from_json_value(const json::Value& tree);
// Reads a graph straight from JSON text (document order; a repeated key
// fails with "duplicate field `...`").
std::expected<NodeGraph, json::Error> graph_from_json_text(std::string_view text);

}  // namespace quorvexia::engine::graph
