// The JSON form of a layer's content: one object tagged by "mode", the flat
// common settings beside the tag, and the kind's own keys. Built as a value
// tree (keys in byte order, floats widened) and then written.

#include <algorithm>
#include <array>

#include "engine/clip/model/layer_content.hpp"
#include "engine/clip/simple_layer_flat.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {

constexpr std::array<std::string_view, 3> kContentModeNames = {"simple", "node_graph", "mask"};

// A value as a tree, written as persistently as the writer it goes to.
template <class T>
json::Value content_tree_of(const T& v, bool persistent) {
  json::TreeWriter tw;
  tw.set_persistent(persistent);
  write_json(tw, v);
  return tw.take();
}

// Puts `value` under `key`, keeping the object's members in byte order.
void insert_member(json::Object& obj, std::string_view key, json::Value value) {
  const auto it = std::ranges::lower_bound(obj, key, std::less<>{},
                                           [](const json::Member& m) { return std::string_view(m.key); });
  if (it != obj.end() && it->key == key)
    it->value = std::move(value);
  else
    obj.insert(it, json::Member{std::string(key), std::move(value)});
}

// One of the keys that a layer carries only while it uses the setting:
// removed when not needed, kept as the common settings wrote it when
// present, otherwise written from `value`.
template <class T>
void conditionally_serialize_field(json::Object& obj, bool needed, std::string_view key, const T& value,
                                   bool persistent) {
  const auto it = std::ranges::find(obj, key, &json::Member::key);
  if (!needed) {
    if (it != obj.end()) obj.erase(it);
    return;
  }
  if (it != obj.end()) return;
  insert_member(obj, key, content_tree_of(value, persistent));
}

// The governed keys of simple and node-graph layers.
void adjust_optional_settings(json::Object& obj, const SimpleLayerCommon& common,
                              const graph::NodeGraph* graph, bool persistent) {
  conditionally_serialize_field(obj, needs_vectorization_params(common, graph), "vectorization_params",
                                common.vectorization_params, persistent);
  if (needs_shape(common, graph)) {
    const auto* shape = common.source.get_if<ShapeSettings>();
    conditionally_serialize_field(obj, true, "shape", shape ? *shape : ShapeSettings{}, persistent);
  } else {
    conditionally_serialize_field(obj, false, "shape", ShapeSettings{}, persistent);
  }
  if (needs_text(common, graph)) {
    const auto* text = common.source.get_if<TextSettings>();
    conditionally_serialize_field(obj, true, "text", text ? *text : TextSettings{}, persistent);
  } else {
    conditionally_serialize_field(obj, false, "text", TextSettings{}, persistent);
  }
}

json::Value content_tree(const LayerContent& c, bool persistent) {
  json::Value tree = content_tree_of(to_flat(c.common()), persistent);
  json::Object& obj = *tree.object();
  const LayerType type = c.layer_type();
  if (type != LayerType::Mask) adjust_optional_settings(obj, c.common(), c.graph(), persistent);
  insert_member(obj, "mode", json::Value(kContentModeNames[static_cast<std::size_t>(type)]));
  if (const graph::NodeGraph* g = c.graph()) insert_member(obj, "graph", content_tree_of(*g, persistent));
  if (const auto* mask = std::get_if<MaskLayer>(&c.variant())) {
    insert_member(obj, "mask_shape", content_tree_of(mask->mask_shape, persistent));
    insert_member(obj, "mask_mode", content_tree_of(mask->mask_mode, persistent));
    insert_member(obj, "feather", content_tree_of(mask->feather, persistent));
  }
  return tree;
}

// Moves an error of a nested reader that started afresh under the path of
// `r`.
json::Error under_path(const json::Reader& r, json::Error e) {
  const std::string base = r.path();
  if (base == ".") return e;
  if (e.path == ".")
    e.path = base;
  else
    e.path = base + (e.path.starts_with('[') ? "" : ".") + e.path;
  return e;
}

// The single member `key` of the object, none, or a duplicate error.
// (An absent node when there is none.)
std::expected<json::Node, json::Error> single_member(const json::Reader& r, json::Node v,
                                                     std::string_view key) {
  json::Node found;
  for (const json::NodeMember& m : v.members()) {
    if (m.key != key) continue;
    if (found) return r.fail(v, json::duplicate_field(key));
    found = m.value;
  }
  return found;
}

template <class T>
json::Status read_member(json::Reader& r, json::Node at, std::string_view key, T& out) {
  if (!at) return {};
  json::PathScope scope(r, key);
  return read_json(r, at, out);
}

json::Status read_mode(json::Reader& r, json::Node mode, std::size_t& index) {
  json::PathScope scope(r, std::string_view("mode"));
  if (!mode.is_string()) return r.fail(mode, json::invalid_type(json::describe(mode), "variant identifier"));
  const std::string_view s = mode.string();
  const auto it = std::ranges::find(kContentModeNames, s);
  if (it == kContentModeNames.end()) return r.fail(mode, json::unknown_variant(s, kContentModeNames));
  index = static_cast<std::size_t>(it - kContentModeNames.begin());
  return {};
}

constexpr std::array<std::string_view, 3> kWrapperNames = {"struct SimpleWrapper", "struct NodeGraphLayer",
                                                           "struct MaskWrapper"};

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, LayerContent& out) {
  if (v.is_array()) {
    // The sequence form names the mode first; no variant takes the rest as
    // a sequence.
    const json::Node::Items items = v.items();
    if (items.empty()) return r.fail(v, json::missing_field("mode"));
    std::size_t index = 0;
    QV_JSON_TRY(read_mode(r, *items.begin(), index));
    return r.fail(v, json::invalid_type("sequence", kWrapperNames[index]));
  }
  if (!v.is_object())
    return r.fail(v, json::invalid_type(json::describe(v), "internally tagged enum Tagged"));

  const auto mode = single_member(r, v, "mode");
  if (!mode) return std::unexpected(mode.error());
  if (!*mode) return r.fail(v, json::missing_field("mode"));
  std::size_t index = 0;
  QV_JSON_TRY(read_mode(r, *mode, index));

  // The kind's own keys.
  graph::NodeGraph graph;
  MaskLayer mask;
  if (index == 1) {
    const auto at = single_member(r, v, "graph");
    if (!at) return std::unexpected(at.error());
    if (!*at) return r.fail(v, json::missing_field("graph"));
    QV_JSON_TRY(read_member(r, *at, "graph", graph));
  }

  // The mask's keys and the common settings are read as the buffered copy
  // of the content that they are, whatever the content was read from: an
  // enumeration there may be given by its index. Every other key (the tag,
  // the kind's own keys, unknown ones) is passed over unreported.
  json::Reader content_reader(json::Source::Buffered);
  if (index == 2) {
    for (std::string_view key : {"mask_shape", "mask_mode", "feather"}) {
      const auto at = single_member(r, v, key);
      if (!at) return std::unexpected(at.error());
      json::Status s;
      if (key == "mask_shape") s = read_member(content_reader, *at, key, mask.mask_shape);
      if (key == "mask_mode") s = read_member(content_reader, *at, key, mask.mask_mode);
      if (key == "feather") s = read_member(content_reader, *at, key, mask.feather);
      if (!s) return std::unexpected(under_path(r, s.error()));
    }
  }
  SimpleLayerCommon common;
  if (auto s = read_json(content_reader, v, common); !s) return std::unexpected(under_path(r, s.error()));

  switch (index) {
    case 0:
      out = LayerContent(std::move(common));
      break;
    case 1:
      out = LayerContent(NodeGraphLayer{std::move(common), std::move(graph)});
      break;
    default:
      mask.common = std::move(common);
      out = LayerContent(std::move(mask));
      break;
  }
  return {};
}

void write_json(json::Writer& w, const LayerContent& c) {
  json::write_json(w, content_tree(c, w.persistent()));
}

}  // namespace quorvexia::engine::clip
