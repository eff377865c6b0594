// The JSON records of the node-graph document.
#include "engine/graph/model/graph_json.hpp"

#include <cmath>

#include "engine/json/record.hpp"

namespace quorvexia::engine::graph {

// The bindings of a node: an object keyed by input key.
json::Status read_json(json::Reader& r, const json::Value& v, InputMap& out) {
  const json::Object* obj = v.object();
  if (!obj) return r.fail(v, json::invalid_type(json::describe(v), "a map"));
  out.clear();
  for (const json::Member& m : *obj) {
    json::PathScope scope(r, std::string_view(m.key));
    InputBinding binding;
    QV_JSON_TRY(read_json(r, m.value, binding));
    // A key given twice: the later binding wins.
    out.insert_or_assign(m.key, std::move(binding));
  }
  return {};
}

void write_json(json::Writer& w, const InputMap& inputs) {
  w.begin_object();
  for (const auto& [key, binding] : inputs) {
    w.key(key);
    write_json(w, binding);
  }
  w.end_object();
}

namespace {

using json::field;

// "floating point `1e300`": numbers in refusals keep their exponent, so a
// huge value does not turn into hundreds of digits.
std::string describe_number(const json::Value& v) {
  if (const auto* d = std::get_if<double>(&v.data)) return "floating point `" + json::format_f64(*d) + "`";
  return json::describe(v);
}

// A 32-bit float from any JSON number, refusing a value that does not fit
// (1e300 would become an infinity, which no writer can store again).
json::Status read_finite_f32(json::Reader& r, const json::Value& v, float& out) {
  QV_JSON_TRY(json::read_json(r, v, out));
  if (!std::isfinite(out)) return r.fail(v, json::invalid_value(describe_number(v), "a finite f32"));
  return {};
}

json::Status read_position(json::Reader& r, const json::Value& v, NodePosition& out) {
  const json::Array* arr = nullptr;
  QV_JSON_TRY(json::expect_fixed_array(r, v, 2, arr));
  for (std::size_t i = 0; i < 2; ++i) {
    json::PathScope scope(r, i);
    QV_JSON_TRY(read_finite_f32(r, (*arr)[i], out[i]));
  }
  return {};
}

void write_position(json::Writer& w, const NodePosition& p) {
  w.begin_array();
  for (float c : p) {
    if (w.persistent() && !std::isfinite(c)) {
      json::detail::warn_non_finite("position");
      c = 0.0f;
    }
    w.f32(c);
  }
  w.end_array();
}

// The graph object as read; the nodes then move into the shared list.
struct GraphRecord {
  NodeList nodes;
  std::uint64_t output_node_stable_id = 0;
};

const auto kConnection =
    json::record<Connection>("Connection", field("from_node", &Connection::from_node).required(),
                             field("from_port", &Connection::from_port).required());

const auto kInputBinding = json::record<InputBinding>(
    "InputBinding", field("connection", &InputBinding::connection).skip_if(json::is_none<Connection>),
    field("default", &InputBinding::default_value).required().read_with(read_finite_f32));

const auto kNodeSpec = json::record<NodeSpec>(
    "NodeSpec", field("kind", &NodeSpec::kind).required(), field("inputs", &NodeSpec::inputs).required(),
    field("stable_id", &NodeSpec::stable_id),
    field("position", &NodeSpec::position).read_with(read_position).write_with(write_position));

const auto kGraphRecord =
    json::record<GraphRecord>("NodeGraph", field("nodes", &GraphRecord::nodes).required(),
                              field("output_node_stable_id", &GraphRecord::output_node_stable_id).required());

}  // namespace

json::Status read_json(json::Reader& r, const json::Value& v, Connection& out) {
  return json::read_record(r, v, out, kConnection);
}
void write_json(json::Writer& w, const Connection& c) { json::write_record(w, c, kConnection); }

json::Status read_json(json::Reader& r, const json::Value& v, InputBinding& out) {
  return json::read_record(r, v, out, kInputBinding);
}
void write_json(json::Writer& w, const InputBinding& b) { json::write_record(w, b, kInputBinding); }

json::Status read_json(json::Reader& r, const json::Value& v, NodeSpec& out) {
  return json::read_record(r, v, out, kNodeSpec);
}
void write_json(json::Writer& w, const NodeSpec& n) { json::write_record(w, n, kNodeSpec); }

json::Status read_json(json::Reader& r, const json::Value& v, NodeGraph& out) {
  GraphRecord rec;
  QV_JSON_TRY(json::read_record(r, v, rec, kGraphRecord));
  out = NodeGraph(std::move(rec.nodes), rec.output_node_stable_id);
  return {};
}

void write_json(json::Writer& w, const NodeGraph& g) {
  w.begin_object();
  w.key("nodes");
  w.begin_array();
  for (const NodeSpec& n : g.nodes()) write_json(w, n);
  w.end_array();
  w.key("output_node_stable_id");
  w.unsigned_integer(g.output_node_stable_id());
  w.end_object();
}

std::string graph_to_json_text(const NodeGraph& graph, json::Style style) {
  return json::to_json_text(graph, style);
}

std::string graph_to_file_text(const NodeGraph& graph) { return json::to_file_text(graph); }

json::Value graph_to_json_value(const NodeGraph& graph) { return json::to_json_tree(graph); }

std::expected<NodeGraph, json::Error> graph_from_json_value(const json::Value& tree) {
  return json::from_tree<NodeGraph>(tree);
}

std::expected<NodeGraph, json::Error> graph_from_json_text(std::string_view text) {
  return json::from_text<NodeGraph>(text);
}

}  // namespace quorvexia::engine::graph
