#include "engine/clip/model/layer.hpp"

#include <algorithm>

#include "engine/clip/model/clip_ids.hpp"
#include "engine/json/record.hpp"
#include "engine/util/sole_owner.hpp"

namespace quorvexia::engine::clip {

std::string_view default_layer_name() { return "Layer 1"; }

// ---- constructors ----------------------------------------------------------------

std::expected<Layer, std::string> Layer::make_default() {
  auto id = draw_clip_id();
  if (!id) return std::unexpected(id.error());
  Layer layer;
  layer.id = *id;
  layer.collapsed_boards = {"camera", "duplicator", "output", "macros"};
  return layer;
}

std::expected<Layer, std::string> Layer::new_simple(std::string name, InputMode mode) {
  auto layer = make_default();
  if (!layer) return layer;
  layer->name = std::move(name);
  layer->content.common_mut().set_input_mode(mode);
  return layer;
}

std::expected<Layer, std::string> Layer::new_node_graph(std::string name) {
  auto layer = make_default();
  if (!layer) return layer;
  layer->name = std::move(name);
  layer->content = LayerContent(NodeGraphLayer{SimpleLayerCommon{}, graph::NodeGraph::default_graph()});
  return layer;
}

std::expected<Layer, std::string> Layer::new_mask(std::string name) {
  auto layer = make_default();
  if (!layer) return layer;
  layer->name = std::move(name);
  layer->content = LayerContent(MaskLayer{});
  return layer;
}

// ---- the shared list ---------------------------------------------------------------

LayerList::LayerList(std::vector<Layer> layers)
    : list_(std::make_shared<std::vector<Layer>>(std::move(layers))) {}

std::vector<Layer>& LayerList::make_mut() {
  if (!list_)
    list_ = std::make_shared<std::vector<Layer>>();
  else if (!sole_owner(list_))
    list_ = std::make_shared<std::vector<Layer>>(*list_);
  return *list_;
}

const Layer* LayerList::find(std::uint64_t id) const {
  const auto& layers = get();
  const auto it = std::ranges::find(layers, id, &Layer::id);
  return it == layers.end() ? nullptr : &*it;
}

const std::vector<Layer>& LayerList::empty_list() {
  static const std::vector<Layer> empty;
  return empty;
}

// ---- JSON ----------------------------------------------------------------------------

json::Status read_str_set(json::Reader& r, json::Node v, BoardSet& out) {
  std::vector<std::string> names;
  QV_JSON_TRY(json::read_json(r, v, names));
  out.clear();
  for (std::string& n : names) out.insert(std::move(n));
  return {};
}

// A set keeps its strings in byte order already, so the same set always
// gives the same text.
void serialize_sorted_str_set(json::Writer& w, const BoardSet& set) {
  w.begin_array();
  for (const std::string& s : set) w.string(s);
  w.end_array();
}

json::Status read_stored_id(json::Reader& r, json::Node v, std::optional<std::uint64_t>& out) {
  std::uint64_t id = 0;
  QV_JSON_TRY(json::read_json(r, v, id));
  out = id;
  return {};
}

namespace {

bool no_boards(const BoardSet& s) { return s.empty(); }

// A layer as read, before a missing id is drawn.
struct LayerRaw {
  std::optional<std::uint64_t> id;
  std::string name{default_layer_name()};
  LayerContent content;
  BoardSet collapsed_boards;
  bool visible = true;
  float opacity = 1.0f;
};

const auto kLayerRawRecord = json::record<LayerRaw>(
    "Layer",                                                                                //
    json::field("id", &LayerRaw::id).read_with(&read_stored_id),                            //
    json::field("name", &LayerRaw::name),                                                   //
    json::field("content", &LayerRaw::content),                                             //
    json::field("collapsed_boards", &LayerRaw::collapsed_boards).read_with(&read_str_set),  //
    json::field("visible", &LayerRaw::visible),                                             //
    json::field("opacity", &LayerRaw::opacity));

const auto kLayerRecord = json::record<Layer>("Layer",                                  //
                                              json::field("id", &Layer::id),            //
                                              json::field("name", &Layer::name),        //
                                              json::field("content", &Layer::content),  //
                                              json::field("collapsed_boards", &Layer::collapsed_boards)
                                                  .write_with(&serialize_sorted_str_set)  //
                                                  .skip_if(&no_boards),                   //
                                              json::field("visible", &Layer::visible),    //
                                              json::field("opacity", &Layer::opacity));

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, Layer& out) {
  LayerRaw raw;
  QV_JSON_TRY(json::read_record(r, v, raw, kLayerRawRecord));
  if (!raw.id) {
    auto id = draw_clip_id();
    if (!id) return r.fail(v, id.error());
    raw.id = *id;
  }
  out.id = *raw.id;
  out.name = std::move(raw.name);
  out.content = std::move(raw.content);
  out.collapsed_boards = std::move(raw.collapsed_boards);
  out.visible = raw.visible;
  out.opacity = raw.opacity;
  return {};
}

void write_json(json::Writer& w, const Layer& layer) { json::write_record(w, layer, kLayerRecord); }

json::Status read_json(json::Reader& r, json::Node v, LayerList& out) {
  std::vector<Layer> layers;
  QV_JSON_TRY(json::read_json(r, v, layers));
  out = LayerList(std::move(layers));
  return {};
}

void write_json(json::Writer& w, const LayerList& layers) { json::write_json(w, layers.get()); }

}  // namespace quorvexia::engine::clip
