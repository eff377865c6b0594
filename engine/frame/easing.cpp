#include "engine/frame/easing.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine {

namespace {
const json::EnumSpec kCurveTypeSpec{kCurveTypeNames};
}  // namespace

json::Status read_json(json::Reader& r, json::Node v, CurveType& out) {
  return json::read_enum(r, v, kCurveTypeSpec, out);
}

void write_json(json::Writer& w, CurveType kind) { json::write_enum(w, kCurveTypeSpec, kind); }

}  // namespace quorvexia::engine
