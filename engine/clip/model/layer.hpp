// One layer of a clip (id, name, content, collapsed boards, visibility,
// opacity) and the clip's ordered layer list, shared between copies of a
// clip until one of them changes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clip/model/layer_content.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// Names of inspector boards shown collapsed; a set keeps them in byte order.
using BoardSet = std::set<std::string, std::less<>>;

std::string_view default_layer_name();  // "Layer 1"

struct Layer {
  std::uint64_t id = 0;  // drawn from the clip id sequence by the constructors below
  std::string name{default_layer_name()};
  LayerContent content;
  BoardSet collapsed_boards;
  bool visible = true;
  float opacity = 1.0f;

  // A new layer: a fresh id, "Layer 1", default simple content, the boards
  // "camera", "duplicator", "output" and "macros" collapsed, visible, fully
  // opaque. Each constructor draws exactly one id; they fail only when no id
  // is left.
  static std::expected<Layer, std::string> make_default();
  static std::expected<Layer, std::string> new_simple(std::string name, InputMode mode);
  // Holding the starter graph of a new node-graph layer.
  static std::expected<Layer, std::string> new_node_graph(std::string name);
  // A keep-inside circle of radius 0.5 at the centre, no feather.
  static std::expected<Layer, std::string> new_mask(std::string name);

  friend bool operator==(const Layer&, const Layer&) = default;
};

// A clip's layers, first layer first, behind one reference-counted handle.
// Copies share the vector; mutable access first makes this handle the only
// one on it (copying the layers when others still share it), so a vector
// that a snapshot shares is never changed. The list accepts any length;
// that a clip holds a layer is the clip's rule.
class LayerList {
 public:
  LayerList() = default;
  explicit LayerList(std::vector<Layer> layers);

  const std::vector<Layer>& get() const { return list_ ? *list_ : empty_list(); }
  // Copy-on-write access: unshared afterwards.
  std::vector<Layer>& make_mut();

  std::size_t size() const { return get().size(); }
  bool empty() const { return get().empty(); }
  const Layer& operator[](std::size_t i) const { return get()[i]; }
  const Layer& front() const { return get().front(); }
  std::vector<Layer>::const_iterator begin() const { return get().begin(); }
  std::vector<Layer>::const_iterator end() const { return get().end(); }
  // The layer with this id; null when none has it.
  const Layer* find(std::uint64_t id) const;

  bool shares_with(const LayerList& other) const { return list_ && list_ == other.list_; }

  friend bool operator==(const LayerList& a, const LayerList& b) { return a.get() == b.get(); }

 private:
  static const std::vector<Layer>& empty_list();
  std::shared_ptr<std::vector<Layer>> list_;
};

// JSON of a layer: {"id", "name", "content", "collapsed_boards" (only when
// not empty, sorted), "visible", "opacity"}; reading takes a missing id from
// the sequence, "Layer 1", default content, no collapsed boards, visible and
// 1.0. A list of layers is read strictly. A string set is an array in
// ascending byte order.
json::Status read_json(json::Reader& r, json::Node v, Layer& out);
void write_json(json::Writer& w, const Layer& layer);
json::Status read_json(json::Reader& r, json::Node v, LayerList& out);
void write_json(json::Writer& w, const LayerList& layers);
json::Status read_str_set(json::Reader& r, json::Node v, BoardSet& out);
void serialize_sorted_str_set(json::Writer& w, const BoardSet& set);
// A clip or layer id as stored: an unsigned integer (null refused), so that
// a missing key can be told from a given one.
json::Status read_stored_id(json::Reader& r, json::Node v, std::optional<std::uint64_t>& out);

}  // namespace quorvexia::engine::clip
