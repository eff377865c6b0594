// The JSON records of the node-graph document.
#include "engine/graph/model/graph_json.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::graph {

namespace {

using json::field;

const auto kConnection =
    json::record<Connection>("Connection", field("from_node", &Connection::from_node).required(),
                             field("from_port", &Connection::from_port).required());

const auto kInputBinding = json::record<InputBinding>(
    "InputBinding", field("connection", &InputBinding::connection).skip_if(json::is_none<Connection>),
    field("default", &InputBinding::default_value).required());

const auto kNodeSpec = json::record<NodeSpec>(
    "NodeSpec", field("kind", &NodeSpec::kind).required(), field("inputs", &NodeSpec::inputs).required(),
    field("stable_id", &NodeSpec::stable_id), field("position", &NodeSpec::position));

const auto kNodeGraph = json::record<NodeGraph>(
    "NodeGraph",
    json::property<NodeGraph, NodeList>(
        "nodes", [](const NodeGraph& g) -> const NodeList& { return g.nodes().get(); },
        [](NodeGraph& g, NodeList nodes) { g = NodeGraph(std::move(nodes), g.output_node_stable_id()); })
        .required(),
    json::property<NodeGraph, std::uint64_t>(
        "output_node_stable_id", [](const NodeGraph& g) { return g.output_node_stable_id(); },
        [](NodeGraph& g, std::uint64_t id) { g.set_output_node_stable_id(id); })
        .required());

}  // namespace

QV_JSON_DEFINE(Connection, kConnection);
QV_JSON_DEFINE(InputBinding, kInputBinding);
QV_JSON_DEFINE(NodeSpec, kNodeSpec);
QV_JSON_DEFINE(NodeGraph, kNodeGraph);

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
