// Node-graph edits of a clip layer: each runs on a working copy of the
// layer's graph, whose changed node is checked for numbers a file cannot
// hold and which is validated whole before it replaces the layer's graph.
#include <cmath>

#include "engine/clip/edit/clip_edit.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {

using Result = std::expected<EditOutcome, ClipEditError>;

Result graph_refused(graph::GraphError e) { return std::unexpected(ClipEditError::Graph{std::move(e)}); }
Result rejected() { return std::unexpected(ClipEditError::TargetRejected{}); }

bool finite(const graph::NodePosition& p) { return std::isfinite(p[0]) && std::isfinite(p[1]); }

// Writing a kind turns every number that is not finite into null; the only
// null a kind may hold is an absent optional setting under "settings".
bool nulls_ok(const json::Value& v, std::string_view key) {
  if (v.is_null()) return key == "settings";
  if (const auto* object = v.object())
    return std::ranges::all_of(*object, [](const json::Member& m) { return nulls_ok(m.value, m.key); });
  if (const auto* array = v.array())
    return std::ranges::all_of(*array, [](const json::Value& e) { return nulls_ok(e, {}); });
  return true;
}

bool node_storable(const graph::NodeSpec& node) {
  if (!finite(node.position)) return false;
  for (const auto& [key, binding] : node.inputs)
    if (!std::isfinite(binding.default_value)) return false;
  return nulls_ok(json::to_json_tree(node.kind), {});
}

}  // namespace

std::expected<EditOutcome, ClipEditError> apply_graph_edit(Clip& clip, std::uint64_t layer_id,
                                                           const GraphEdit& edit) {
  const Layer* layer = clip.layers.find(layer_id);
  if (!layer) return std::unexpected(ClipEditError::LayerNotFound{});
  const graph::NodeGraph* current = layer->content.graph();
  if (!current) return std::unexpected(ClipEditError::NotAGraphLayer{});

  graph::NodeGraph work = *current;      // shares the node list, starts unvalidated
  std::optional<std::uint64_t> checked;  // the node the node check looks at
  bool check_all = false;
  std::optional<std::uint64_t> created;
  using G = GraphEdit;
  if (const auto* set = std::get_if<G::SetGraph>(&edit.op)) {
    work = set->graph;
    check_all = true;
  } else if (const auto* add = std::get_if<G::AddNode>(&edit.op)) {
    if (!finite(add->position)) return rejected();
    auto id = work.add_node(add->kind, add->position);
    if (!id) return graph_refused(id.error());
    created = checked = *id;
  } else if (const auto* remove = std::get_if<G::RemoveNode>(&edit.op)) {
    const auto index = work.index_for_stable_id(remove->node_stable_id);
    if (!index) return graph_refused(graph::GraphError::MissingStableId{remove->node_stable_id});
    if (auto removed = work.remove_node(*index); !removed) return graph_refused(removed.error());
  } else if (const auto* connect = std::get_if<G::Connect>(&edit.op)) {
    auto done =
        work.set_connection_keyed(connect->to_node_stable_id, connect->to_input,
                                  graph::Connection{connect->from_node_stable_id, connect->from_port});
    if (!done) return graph_refused(done.error());
  } else if (const auto* disconnect = std::get_if<G::Disconnect>(&edit.op)) {
    auto done = work.set_connection_keyed(disconnect->to_node_stable_id, disconnect->to_input, std::nullopt);
    if (!done) return graph_refused(done.error());
  } else if (const auto* input = std::get_if<G::SetInputDefault>(&edit.op)) {
    if (!std::isfinite(input->value)) return rejected();
    auto done = work.set_input_default_keyed(input->node_stable_id, input->input_key, input->value);
    if (!done) return graph_refused(done.error());
    checked = input->node_stable_id;
  } else if (const auto* config = std::get_if<G::SetNodeConfig>(&edit.op)) {
    auto done = work.set_node_config(config->node_stable_id, config->kind);
    if (!done) return graph_refused(done.error());
    checked = config->node_stable_id;
  } else if (const auto* move = std::get_if<G::SetNodePosition>(&edit.op)) {
    if (!finite(move->position)) return rejected();
    const auto index = work.index_for_stable_id(move->node_stable_id);
    if (!index) return graph_refused(graph::GraphError::MissingStableId{move->node_stable_id});
    work.nodes_mut()[*index].position = move->position;
    checked = move->node_stable_id;
  }

  if (check_all) {
    for (const graph::NodeSpec& node : work.nodes())
      if (!node_storable(node)) return rejected();
  } else if (checked) {
    if (const auto index = work.index_for_stable_id(*checked); index && !node_storable(work.nodes()[*index]))
      return rejected();
  }
  if (auto valid = work.validate(); !valid) return graph_refused(valid.error());

  auto& layers = clip.layers.make_mut();
  const auto it = std::ranges::find(layers, layer_id, &Layer::id);
  *it->content.graph_mut() = std::move(work);
  clip.prune_stale_macro_node_params(layer_id);
  return EditOutcome{created};
}

}  // namespace quorvexia::engine::clip
