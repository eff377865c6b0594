#include "engine/engine/graph/port_type.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::graph {

namespace {
const json::EnumSpec kColorSpaceSpec{kColorSpaceNames};
}  // namespace

json::Status read_json(json::Reader& r, const json::Value& v, ColorSpace& out) {
  return json::read_enum(r, v, kColorSpaceSpec, out);
}
void write_json(json::Writer& w, ColorSpace v) { w.string(name(v)); }

}  // namespace quorvexia::engine::graph
