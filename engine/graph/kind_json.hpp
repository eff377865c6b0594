// The JSON forms of the node kinds that carry parameters, shared by the files
// that declare them family by family (node_kind_json_*.cpp) and the reader
// and writer of NodeKind (node_kind_json.cpp), which dispatch through a table
// by ordinal. Include only from those files: it brings in the record layer.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/graph/node_kind.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::graph::kind_json {

// Reading and writing one kind with parameters, as {"Name": {record}}.
struct Form {
  json::Status (*read)(json::Reader& r, json::Node v, const json::Tagged& tag, NodeKind& out) = nullptr;
  void (*write)(json::Writer& w, const NodeKind& kind) = nullptr;
};
using FormTable = std::span<Form, NodeKind::kCount>;

// The forms of each family, entered in the table at their kinds' ordinals.
void add_signal_forms(FormTable table);
void add_shape_forms(FormTable table);
void add_frame_forms(FormTable table);

template <class K>
struct Tag {};

template <class K>
constexpr std::size_t kOrdinal = NodeKind::ordinal_of<K>;

// "NodeKind::Name", the variant's name in length messages.
template <class K>
std::string_view variant_name() {
  static const std::string name = "NodeKind::" + std::string(K::kName);
  return name;
}

// `Rec` is a captureless function object returning the kind's record.
template <class K, class Rec>
json::Status read_kind(json::Reader& r, json::Node v, const json::Tagged& tag, NodeKind& out) {
  // Read in place into a kind made by ordinal, so the record is not moved
  // into its kind afterwards.
  NodeKind kind = *NodeKind::from_ordinal(kOrdinal<K>);
  QV_JSON_TRY(json::read_struct_variant(r, v, tag, *kind.get_if<K>(), Rec{}(), variant_name<K>()));
  out = std::move(kind);
  return {};
}

template <class K, class Rec>
void write_kind(json::Writer& w, const NodeKind& kind) {
  w.begin_object();
  w.key(K::kName);
  json::write_record(w, *kind.get_if<K>(), Rec{}());
  w.end_object();
}

template <class K, class Rec>
void add_form(FormTable table, Rec) {
  static_assert(kOrdinal<K> < NodeKind::kCount);
  table[kOrdinal<K>] = Form{&read_kind<K, Rec>, &write_kind<K, Rec>};
}

// Enters the forms of kinds K..., each read and written through the record
// the calling file's `record_of(Tag<K>)` returns (file-local functions in
// this namespace, found when the template is used).
template <class... K>
void add_forms(FormTable table) {
  (add_form<K>(
       table, []() -> const auto& { return record_of(Tag<K>{}); }),
   ...);
}

// ---- fields several kinds share -------------------------------------------------

template <class K>
auto resolution_field() {
  return json::field("resolution", &K::resolution);
}

template <class K>
auto sync_rate_field() {
  return json::field("bpm_sync_rate", &K::bpm_sync_rate);
}

template <class K>
auto default_color_field() {
  return json::field("default_color", &K::default_color);
}

template <class K>
auto width_field() {
  return json::field("width", &K::width);
}

}  // namespace quorvexia::engine::graph::kind_json
