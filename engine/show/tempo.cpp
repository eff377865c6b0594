#include "engine/show/tempo.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine {

namespace {
const json::EnumSpec kBpmSourceSpec{kBpmSourceNames};
const json::EnumSpec kGlobalOutputParamSpec{kGlobalOutputParamNames};
}  // namespace

json::Status read_json(json::Reader& r, json::Node v, BpmSource& out) {
  return json::read_enum(r, v, kBpmSourceSpec, out);
}
json::Status read_json(json::Reader& r, json::Node v, GlobalOutputParam& out) {
  return json::read_enum(r, v, kGlobalOutputParamSpec, out);
}
void write_json(json::Writer& w, BpmSource s) { json::write_enum(w, kBpmSourceSpec, s); }
void write_json(json::Writer& w, GlobalOutputParam p) { json::write_enum(w, kGlobalOutputParamSpec, p); }

}  // namespace quorvexia::engine
