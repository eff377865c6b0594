#include "engine/show/transition.hpp"

#include <string_view>

#include "engine/json/record.hpp"

namespace quorvexia::engine {

namespace {
constexpr std::string_view kTransitionNames[] = {"Fade", "Blend"};
const json::EnumSpec kTransitionSpec{kTransitionNames};
constexpr std::uint32_t kFadeIndex = 0;
}  // namespace

json::Status read_json(json::Reader& r, json::Node v, ClipTransition& out) {
  json::Tagged t;
  QV_JSON_TRY(json::read_tag(r, v, kTransitionSpec, t));
  if (t.index == kFadeIndex) {
    QV_JSON_TRY(json::read_unit_payload(r, v, t));
    out = ClipTransition::fade();
    return {};
  }
  QV_JSON_TRY(json::expect_newtype_payload(r, v, t));
  json::PathScope scope(r, t.name);
  BlendMode mode{};
  QV_JSON_TRY(read_json(r, t.payload, mode));
  out = ClipTransition::blend(mode);
  return {};
}

void write_json(json::Writer& w, const ClipTransition& t) {
  if (const BlendMode* mode = t.blend_mode()) {
    w.begin_object();
    w.key("Blend");
    write_json(w, *mode);
    w.end_object();
    return;
  }
  w.string("Fade");
}

}  // namespace quorvexia::engine
