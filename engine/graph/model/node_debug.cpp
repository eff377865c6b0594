// Diagnostic texts of the graph document's records, in the form of the clip
// records' texts: the type name and each field by name. A node's kind is
// shown by name, or as its compact JSON form when it has parameters.
#include <string>

#include "engine/clip/debug_text.hpp"
#include "engine/graph/model/node_debug.hpp"
#include "engine/json/writer.hpp"

namespace quorvexia::engine::graph {

namespace {

std::string quoted(std::string_view s) {
  json::TextWriter w(json::Style::Compact);
  w.string(s);
  return w.text();
}

std::string kind_text(const NodeKind& kind) {
  if (!kind.has_params()) return std::string(kind.name());
  json::TextWriter w(json::Style::Compact);
  write_json(w, kind);
  return w.text();
}

}  // namespace

std::string to_string(const Connection& c) {
  return clip::debug_record(
      "Connection", {{"from_node", clip::debug_text(c.from_node)}, {"from_port", quoted(c.from_port)}});
}

std::string to_string(const InputBinding& b) {
  return clip::debug_record(
      "InputBinding",
      {{"connection", b.connection ? "Some(" + to_string(*b.connection) + ")" : std::string("None")},
       {"default", clip::debug_text(b.default_value)}});
}

std::string to_string(const NodeSpec& n) {
  std::string inputs = "{";
  for (const auto& [key, binding] : n.inputs) {
    if (inputs.size() > 1) inputs += ", ";
    inputs += quoted(key) + ": " + to_string(binding);
  }
  inputs += "}";
  return clip::debug_record("NodeSpec", {{"kind", kind_text(n.kind)},
                                         {"inputs", inputs},
                                         {"stable_id", clip::debug_text(n.stable_id)},
                                         {"position", "[" + clip::debug_text(n.position[0]) + ", " +
                                                          clip::debug_text(n.position[1]) + "]"}});
}

std::string to_string(const GraphNodes& nodes) {
  std::string out = "GraphNodes([";
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) out += ", ";
    out += to_string(nodes[i]);
  }
  return out + "])";
}

}  // namespace quorvexia::engine::graph
