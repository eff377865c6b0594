#include "engine/graph/model/graph_error.hpp"

#include <cstdio>
#include <ostream>

namespace quorvexia::engine::graph {

GraphError::GraphError() = default;
GraphError::GraphError(const GraphError&) = default;
GraphError::GraphError(GraphError&&) noexcept = default;
GraphError& GraphError::operator=(const GraphError&) = default;
GraphError& GraphError::operator=(GraphError&&) noexcept = default;
GraphError::~GraphError() = default;
bool operator==(const GraphError& a, const GraphError& b) { return a.error == b.error; }

namespace {

std::string dec(std::uint64_t v) { return std::to_string(v); }

std::string hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
  return buf;
}

// ["a", "b"]
std::string key_list(const std::vector<std::string>& keys) {
  std::string out = "[";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) out += ", ";
    out += '"';
    out += keys[i];
    out += '"';
  }
  out += ']';
  return out;
}

// Debug form of a text: double-quoted with the usual escapes.
std::string quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

std::string quoted_list(const std::vector<std::string>& keys) {
  std::string out = "[";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) out += ", ";
    out += quote(keys[i]);
  }
  out += ']';
  return out;
}

struct MessageOf {
  std::string operator()(const GraphError::OutputMissing&) const { return "graph has no nodes"; }
  std::string operator()(const GraphError::OutputNotFoundStable& e) const {
    return "output node stable_id " + dec(e.stable_id) + " not found";
  }
  std::string operator()(const GraphError::OutputNotFrame& e) const {
    return "node with stable_id " + dec(e.stable_id) + " is not an Output node";
  }
  std::string operator()(const GraphError::MissingNode& e) const {
    return "referenced node " + dec(e.index) + " does not exist";
  }
  std::string operator()(const GraphError::MissingStableId& e) const {
    return "referenced node with stable_id " + dec(e.stable_id) + " does not exist";
  }
  std::string operator()(const GraphError::StableIdExhausted&) const {
    return "graph stable id space is exhausted";
  }
  std::string operator()(const GraphError::MissingPort& e) const {
    return "node " + dec(e.node) + " has no port " + dec(e.port);
  }
  std::string operator()(const GraphError::UnknownInputKey& e) const {
    return "unknown input key '" + e.key + "' on node stable_id " + dec(e.node_stable_id) +
           "; available: " + key_list(e.available);
  }
  std::string operator()(const GraphError::UnknownOutputKey& e) const {
    return "unknown output key '" + e.key + "' on node stable_id " + dec(e.node_stable_id) +
           "; available: " + key_list(e.available);
  }
  std::string operator()(const GraphError::CycleDetected& e) const {
    return "cycle detected at node " + dec(e.index);
  }
  std::string operator()(const GraphError::DuplicateStableId& e) const {
    return "duplicate stable_id " + hex(e.stable_id) + " at nodes[" + dec(e.first_idx) + "] and nodes[" +
           dec(e.second_idx) + "]";
  }
  std::string operator()(const GraphError::TypeMismatch& e) const {
    return "type mismatch: " + dec(e.from_node) + ":" + dec(e.from_port) + " -> " + dec(e.to_node) + ":" +
           dec(e.to_port);
  }
  std::string operator()(const GraphError::CannotRemoveOutput&) const {
    return "cannot remove the output node";
  }
  std::string operator()(const GraphError::NonFiniteDefault& e) const {
    return "non-finite value for input '" + e.key + "' on node stable_id " + dec(e.node_stable_id) +
           "; defaults must be finite numbers";
  }
};

struct DebugOf {
  std::string operator()(const GraphError::OutputMissing&) const { return "OutputMissing"; }
  std::string operator()(const GraphError::OutputNotFoundStable& e) const {
    return "OutputNotFoundStable(" + dec(e.stable_id) + ")";
  }
  std::string operator()(const GraphError::OutputNotFrame& e) const {
    return "OutputNotFrame(" + dec(e.stable_id) + ")";
  }
  std::string operator()(const GraphError::MissingNode& e) const {
    return "MissingNode(" + dec(e.index) + ")";
  }
  std::string operator()(const GraphError::MissingStableId& e) const {
    return "MissingStableId(" + dec(e.stable_id) + ")";
  }
  std::string operator()(const GraphError::StableIdExhausted&) const { return "StableIdExhausted"; }
  std::string operator()(const GraphError::MissingPort& e) const {
    return "MissingPort { node: " + dec(e.node) + ", port: " + dec(e.port) + " }";
  }
  std::string operator()(const GraphError::UnknownInputKey& e) const {
    return "UnknownInputKey { node_stable_id: " + dec(e.node_stable_id) + ", key: " + quote(e.key) +
           ", available: " + quoted_list(e.available) + " }";
  }
  std::string operator()(const GraphError::UnknownOutputKey& e) const {
    return "UnknownOutputKey { node_stable_id: " + dec(e.node_stable_id) + ", key: " + quote(e.key) +
           ", available: " + quoted_list(e.available) + " }";
  }
  std::string operator()(const GraphError::CycleDetected& e) const {
    return "CycleDetected(" + dec(e.index) + ")";
  }
  std::string operator()(const GraphError::DuplicateStableId& e) const {
    return "DuplicateStableId { stable_id: " + dec(e.stable_id) + ", first_idx: " + dec(e.first_idx) +
           ", second_idx: " + dec(e.second_idx) + " }";
  }
  std::string operator()(const GraphError::TypeMismatch& e) const {
    return "TypeMismatch { from_node: " + dec(e.from_node) + ", from_port: " + dec(e.from_port) +
           ", to_node: " + dec(e.to_node) + ", to_port: " + dec(e.to_port) +
           ", from_type: " + std::string(name(e.from_type)) + ", to_type: " + std::string(name(e.to_type)) +
           " }";
  }
  std::string operator()(const GraphError::CannotRemoveOutput&) const { return "CannotRemoveOutput"; }
  std::string operator()(const GraphError::NonFiniteDefault& e) const {
    return "NonFiniteDefault { node_stable_id: " + dec(e.node_stable_id) + ", key: " + quote(e.key) + " }";
  }
};

}  // namespace

std::string GraphError::message() const { return std::visit(MessageOf{}, error); }

std::string GraphError::debug_string() const { return std::visit(DebugOf{}, error); }

std::ostream& operator<<(std::ostream& os, const GraphError& e) { return os << e.debug_string(); }

}  // namespace quorvexia::engine::graph
