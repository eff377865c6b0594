#include "engine/graph/node_enums.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::graph {

namespace {

const json::EnumSpec kCountOnSpec{kCountOnNames};
const json::EnumSpec kMapRangeLimitSpec{kMapRangeLimitNames};
const json::EnumSpec kChaseDirectionSpec{kChaseDirectionNames};

// A present record must give "steps"; a missing "sync_across_lasers" is off
// (unlike a new node, whose lasers are synchronised).
const auto kRandomParams = json::record<RandomParams>(
    "RandomParams", json::field("steps", &RandomParams::steps).required(),
    json::field("sync_across_lasers", &RandomParams::sync_across_lasers).or_default(false));

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, CountOn& out) {
  return json::read_enum(r, v, kCountOnSpec, out);
}
json::Status read_json(json::Reader& r, json::Node v, MapRangeLimit& out) {
  return json::read_enum(r, v, kMapRangeLimitSpec, out);
}
json::Status read_json(json::Reader& r, json::Node v, ChaseDirection& out) {
  return json::read_enum(r, v, kChaseDirectionSpec, out);
}
json::Status read_json(json::Reader& r, json::Node v, RandomParams& out) {
  return json::read_record(r, v, out, kRandomParams);
}

void write_json(json::Writer& w, CountOn v) { w.string(name(v)); }
void write_json(json::Writer& w, MapRangeLimit v) { w.string(name(v)); }
void write_json(json::Writer& w, ChaseDirection v) { w.string(name(v)); }
void write_json(json::Writer& w, const RandomParams& v) { json::write_record(w, v, kRandomParams); }

}  // namespace quorvexia::engine::graph
