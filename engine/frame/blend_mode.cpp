#include "engine/frame/blend_mode.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine {

namespace {
const json::EnumSpec kBlendModeSpec{kBlendModeNames};
}  // namespace

json::Status read_json(json::Reader& r, json::Node v, BlendMode& out) {
  return json::read_enum(r, v, kBlendModeSpec, out);
}

void write_json(json::Writer& w, BlendMode v) { w.string(name(v)); }

}  // namespace quorvexia::engine
