// The serialised form of NodeKind: a unit kind is its name as a JSON string,
// a kind with parameters a one-member object {"Name": {record}}. The records
// are declared family by family (node_kind_json_*.cpp, each compiled on its
// own); reading and writing find a kind's form in a table by ordinal, so no
// code here is generated per kind.
#include <array>

#include "engine/graph/kind_json.hpp"

namespace quorvexia::engine::graph {

namespace {

const json::EnumSpec kColorSpaceSpec{kColorSpaceNames};

const json::EnumSpec& node_kind_spec() {
  static const json::EnumSpec spec{node_kind_names(), node_kind_aliases(), node_kind_accepted_names()};
  return spec;
}

// The form of every kind with parameters; empty entries for unit kinds.
const std::array<kind_json::Form, NodeKind::kCount>& forms() {
  static const std::array<kind_json::Form, NodeKind::kCount> table = [] {
    std::array<kind_json::Form, NodeKind::kCount> t{};
    kind_json::add_signal_forms(t);
    kind_json::add_shape_forms(t);
    kind_json::add_frame_forms(t);
    return t;
  }();
  return table;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, NodeKind& out) {
  json::Tagged tag;
  QV_JSON_TRY(json::read_tag(r, v, node_kind_spec(), tag));
  if (const kind_json::Form& form = forms()[tag.index]; form.read) return form.read(r, v, tag, out);
  QV_JSON_TRY(json::read_unit_payload(r, v, tag));
  out = *NodeKind::from_ordinal(tag.index);
  return {};
}

void write_json(json::Writer& w, const NodeKind& v) {
  if (const kind_json::Form& form = forms()[v.ordinal()]; form.write) {
    form.write(w, v);
    return;
  }
  w.string(v.name());
}

json::Status read_json(json::Reader& r, json::Node v, ColorSpace& out) {
  return json::read_enum(r, v, kColorSpaceSpec, out);
}

void write_json(json::Writer& w, ColorSpace v) { json::write_enum(w, kColorSpaceSpec, v); }

}  // namespace quorvexia::engine::graph
