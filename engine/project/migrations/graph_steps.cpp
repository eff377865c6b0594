// The node-graph migration steps.
#include "engine/project/migrations/graph_steps.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/graph/node_kind.hpp"
#include "engine/json/reader.hpp"
#include "engine/project/migrations/json_edit.hpp"

namespace quorvexia::engine::project::migrations {
namespace {

template <class Fn>
void for_each_layer_graph(json::Value& doc, const char* graph_key_path, Fn&& fn) {
  json::Array* clips = array_member(doc, "clips");
  if (!clips) return;
  for (json::Value& c : *clips) {
    json::Array* layers = array_member(c, "layers");
    if (!layers) continue;
    for (json::Value& layer : *layers)
      if (json::Value* graph = pointer(layer, graph_key_path)) fn(*graph);
  }
}

template <class Fn>
void for_each_effect(json::Value& doc, Fn&& fn) {
  json::Value* groups = member(doc, "group_effects");
  json::Object* chains = groups ? groups->object() : nullptr;
  if (!chains) return;
  for (json::Member& chain : *chains) {
    json::Array* effects = array_member(chain.value, "effects");
    if (!effects) continue;
    for (json::Value& effect : *effects) fn(effect);
  }
}

template <class Fn>
void for_each_graph(json::Value& doc, Fn&& fn) {
  for_each_layer_graph(doc, "/content/graph", fn);
  for_each_effect(doc, [&](json::Value& effect) {
    if (json::Value* graph = member(effect, "graph")) fn(*graph);
  });
}

bool is_reshaped_kind(std::string_view name) {
  return name == "FrameBuilder" || name == "Wave" || name == "Text" || name == "Circle" || name == "Spiral";
}

// A node's kind as the typed reader sees it; a kind it refuses counts as Add.
graph::NodeKind read_kind(const json::Value* kind) {
  graph::NodeKind out{graph::kinds::Add{}};
  if (!kind) return out;
  json::Reader r(json::Source::Buffered);
  graph::NodeKind read;
  if (read_json(r, *kind, read)) out = std::move(read);
  return out;
}

std::optional<graph::NodeKind> try_read_kind(const json::Value* kind) {
  if (!kind) return std::nullopt;
  json::Reader r(json::Source::Buffered);
  graph::NodeKind read;
  if (!read_json(r, *kind, read)) return std::nullopt;
  return read;
}

struct NodeInfo {
  graph::NodeKind kind;
  std::uint64_t stable_id = 0;
};

std::vector<NodeInfo> node_infos(json::Array& nodes) {
  std::vector<NodeInfo> infos;
  infos.reserve(nodes.size());
  for (json::Value& node : nodes)
    infos.push_back({read_kind(member(node, "kind")), index(member(node, "stable_id")).value_or(0)});
  return infos;
}

std::string input_key(const graph::NodeKind& kind, std::size_t position) {
  const graph::NodeSchema schema = graph::schema_for(kind);
  const graph::InputSpec* input = schema.input(position);
  return input ? std::string(input->key) : std::string();
}

void convert_graph_inputs(json::Value& graph) {
  canonicalize_legacy_node_kinds_in_graph(graph);
  json::Array* nodes = array_member(graph, "nodes");
  std::vector<NodeInfo> infos;
  if (nodes) {
    infos = node_infos(*nodes);
    for (std::size_t i = 0; i < nodes->size(); ++i) {
      json::Value& node = (*nodes)[i];
      json::Array* old_inputs = array_member(node, "inputs");
      if (!node.is_object() || !old_inputs) continue;
      const graph::NodeSchema schema = graph::schema_for(infos[i].kind);
      json::Object inputs;
      for (std::size_t p = 0; p < schema.inputs.size(); ++p) {
        json::Value entry{json::Object{}};
        json::Value* old =
            p < old_inputs->size() && (*old_inputs)[p].is_object() ? &(*old_inputs)[p] : nullptr;
        if (json::Array* connection = old ? array_member(*old, "connection") : nullptr) {
          const std::uint64_t s = connection->empty() ? 0 : index(&(*connection)[0]).value_or(0);
          const std::uint64_t q = connection->size() < 2 ? 0 : index(&(*connection)[1]).value_or(0);
          if (s < infos.size()) {
            const graph::NodeSchema from = graph::schema_for(infos[s].kind);
            const graph::OutputSpec* port = from.output(q);
            json::Object link;
            link.push_back({"from_node", json::Value(infos[s].stable_id)});
            link.push_back({"from_port", json::Value(port ? port->key : std::string_view("out"))});
            set_member(entry, "connection", json::Value(std::move(link)));
          }
        }
        const json::Value* given = old ? member(*old, "default") : nullptr;
        if (given && number(*given))
          set_member(entry, "default", *given);
        else
          set_member(entry, "default",
                     json::Value(static_cast<double>(infos[i].kind.default_input_value(p))));
        inputs.push_back({std::string(schema.inputs[p].key), std::move(entry)});
      }
      set_member(node, "inputs", json::Value(std::move(inputs)));
    }
  }
  if (auto output = take_member(graph, "output_node")) {
    if (auto n = index(&*output))
      set_member(graph, "output_node_stable_id",
                 json::Value(*n < infos.size() ? infos[*n].stable_id : std::uint64_t{0}));
  }
}

using KindKey = std::pair<std::optional<std::uint64_t>, std::uint64_t>;

void key_macro_targets(json::Value& clip_value) {
  std::map<KindKey, graph::NodeKind> kinds;
  if (json::Array* layers = array_member(clip_value, "layers")) {
    for (json::Value& layer : *layers) {
      const std::optional<std::uint64_t> layer_id = index(member(layer, "id"));
      json::Value* nodes = pointer(layer, "/content/graph/nodes");
      json::Array* list = nodes ? nodes->array() : nullptr;
      if (!list) continue;
      for (json::Value& node : *list) {
        auto kind = try_read_kind(member(node, "kind"));
        auto stable = index(member(node, "stable_id"));
        if (!kind || !stable) continue;
        if (layer_id) kinds.insert_or_assign(KindKey{layer_id, *stable}, *kind);
        kinds.insert_or_assign(KindKey{std::nullopt, *stable}, std::move(*kind));
      }
    }
  }
  json::Value* macros = member(clip_value, "macros");
  json::Object* links = macros ? macros->object() : nullptr;
  if (!links) return;
  for (json::Member& link : *links) {
    json::Array* params = array_member(link.value, "params");
    if (!params) continue;
    for (json::Value& param : *params) {
      json::Value* target = member(param, "target");
      if (!target || !target->is_object() || member(*target, "input_key")) continue;
      auto stable = index(member(*target, "node_stable_id"));
      if (!stable) continue;
      auto removed = take_member(*target, "input_index");
      const std::uint64_t position = removed ? index(&*removed).value_or(0) : 0;
      const graph::NodeKind* kind = nullptr;
      if (auto layer_id = index(member(param, "layer_id"))) {
        auto it = kinds.find(KindKey{layer_id, *stable});
        if (it != kinds.end()) kind = &it->second;
      }
      if (!kind) {
        auto it = kinds.find(KindKey{std::nullopt, *stable});
        if (it != kinds.end()) kind = &it->second;
      }
      set_member(*target, "input_key", json::Value(kind ? input_key(*kind, position) : std::string()));
    }
  }
}

void key_effect_controls(json::Value& effect) {
  json::Value* nodes = pointer(effect, "/graph/nodes");
  json::Array* list = nodes ? nodes->array() : nullptr;
  const std::vector<NodeInfo> infos = list ? node_infos(*list) : std::vector<NodeInfo>{};
  json::Array* controls = array_member(effect, "controls");
  if (!controls) return;
  for (json::Value& control : *controls) {
    if (!control.is_object() || (member(control, "node_stable_id") && member(control, "input_key"))) continue;
    auto node = take_member(control, "node");
    auto input = take_member(control, "input");
    const std::uint64_t n = node ? index(&*node).value_or(0) : 0;
    const std::uint64_t p = input ? index(&*input).value_or(0) : 0;
    set_member(control, "node_stable_id",
               json::Value(n < infos.size() ? infos[n].stable_id : std::uint64_t{0}));
    set_member(control, "input_key",
               json::Value(n < infos.size() ? input_key(infos[n].kind, p) : std::string()));
  }
}

}  // namespace

void canonicalize_legacy_node_kinds_in_graph(json::Value& graph) {
  json::Array* nodes = array_member(graph, "nodes");
  if (!nodes) return;
  for (json::Value& node : *nodes) {
    json::Value* kind = member(node, "kind");
    if (!kind) continue;
    if (const std::string* name = kind->string()) {
      if (*name == "FrameBuilder") {
        *kind = json::Value(json::Object{{"ParametricCurve", json::Value(json::Object{})}});
      } else if (*name == "Wave" || *name == "Text" || *name == "Circle" || *name == "Spiral" ||
                 *name == "FrameSwitch") {
        *kind = json::Value(json::Object{{*name, json::Value(json::Object{})}});
      }
      continue;
    }
    json::Object* obj = kind->object();
    if (!obj || obj->size() != 1 || !is_reshaped_kind(obj->front().key)) continue;
    json::Member& only = obj->front();
    take_member(only.value, "point_count");
    if (only.key == "FrameBuilder") only.key = "ParametricCurve";
  }
}

void for_each_project_graph_mut(json::Value& doc) {
  for_each_graph(doc, canonicalize_legacy_node_kinds_in_graph);
}

void migrate_2_to_3(json::Value& doc) {
  struct Move {
    std::string_view kind;
    std::string_view param;
    std::size_t position;
  };
  constexpr Move kMoves[] = {{"Square", "corner_radius", 2},
                             {"Polygon", "sides", 1},
                             {"Star", "star_points", 1},
                             {"Rose", "rose_n", 1},
                             {"Rose", "rose_d", 2}};
  constexpr std::string_view kKinds[] = {"Square", "Polygon", "Star", "Rose"};
  for_each_layer_graph(doc, "/content/node_graph/graph", [&](json::Value& graph) {
    json::Array* nodes = array_member(graph, "nodes");
    if (!nodes) return;
    for (json::Value& node : *nodes) {
      json::Value* kind = member(node, "kind");
      if (!kind || !kind->is_object()) continue;
      std::string_view found;
      json::Value* params = nullptr;
      for (std::string_view name : kKinds) {
        json::Value* p = member(*kind, name);
        if (p && p->is_object()) {
          found = name;
          params = p;
          break;
        }
      }
      if (!params) continue;
      std::vector<std::pair<std::size_t, float>> kept;
      for (const Move& m : kMoves) {
        if (m.kind != found) continue;
        auto removed = take_member(*params, m.param);
        if (auto n = removed ? number(*removed) : std::nullopt)
          kept.emplace_back(m.position, static_cast<float>(*n));
      }
      json::Array* inputs = array_member(node, "inputs");
      if (!inputs) continue;
      for (const auto& [position, value] : kept)
        if (position < inputs->size() && (*inputs)[position].is_object())
          set_member((*inputs)[position], "default", json::Value(static_cast<double>(value)));
    }
  });
}

void migrate_4_to_5(json::Value& doc) {
  for_each_layer_graph(doc, "/content/graph", convert_graph_inputs);
  for_each_effect(doc, [](json::Value& effect) {
    if (json::Value* graph = member(effect, "graph")) convert_graph_inputs(*graph);
  });
  if (json::Array* clips = array_member(doc, "clips"))
    for (json::Value& c : *clips) key_macro_targets(c);
  for_each_effect(doc, key_effect_controls);
}

void migrate_10_to_11(json::Value& doc) {
  for_each_graph(doc, [](json::Value& graph) {
    json::Array* nodes = array_member(graph, "nodes");
    if (!nodes) return;
    for (json::Value& node : *nodes) {
      json::Value* params = pointer(node, "/kind/AudioInput/params");
      json::Value* inputs = member(node, "inputs");
      if (!params || !inputs || !inputs->is_object()) continue;
      for (std::string_view name : {std::string_view("freq_low"), std::string_view("freq_high")}) {
        const json::Value* copied = member(*params, name);
        if (!copied || !number(*copied)) continue;
        json::Value* input = member(*inputs, name);
        if (!input || !input->is_object()) continue;
        const json::Value* current = member(*input, "default");
        if (!current || !(*current == *copied)) set_member(*input, "default", *copied);
      }
    }
  });
}

}  // namespace quorvexia::engine::project::migrations
