// JSON form of the dark-run splitting setting: an object tagged by "mode".

#include <array>
#include <string_view>

#include "engine/frame/frame.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine {

namespace {

constexpr std::array<std::string_view, 2> kModeNames = {"Off", "On"};
const json::EnumSpec kModeSpec{kModeNames};
constexpr std::string_view kTagKey = "mode";
constexpr std::string_view kMinRunKey = "min_run";

}  // namespace

json::Status read_json(json::Reader& r, const json::Value& v, DarkRunSplitting& out) {
  std::uint32_t variant = 0;
  QV_JSON_TRY(json::read_internal_tag(r, v, kTagKey, kModeSpec, "DarkRunSplitting", variant));
  const json::Object* obj = v.object();

  if (variant == 0) {
    for (const json::Member& m : *obj) {
      if (m.key != kTagKey) r.report_unknown(m.key);
    }
    out.value = DarkRunSplitting::Off{};
    return {};
  }

  DarkRunSplitting::On on;
  bool seen_min_run = false;
  for (const json::Member& m : *obj) {
    if (m.key == kTagKey) continue;
    if (m.key != kMinRunKey) {
      r.report_unknown(m.key);
      continue;
    }
    if (seen_min_run) return r.fail(v, json::duplicate_field(kMinRunKey));
    seen_min_run = true;
    json::PathScope scope(r, kMinRunKey);
    QV_JSON_TRY(json::read_json(r, m.value, on.min_run));
  }
  out.value = on;
  return {};
}

void write_json(json::Writer& w, const DarkRunSplitting& setting) {
  w.begin_object();
  w.key(kTagKey);
  if (const auto* on = std::get_if<DarkRunSplitting::On>(&setting.value)) {
    w.string(kModeNames[1]);
    w.key(kMinRunKey);
    w.unsigned_integer(on->min_run);
  } else {
    w.string(kModeNames[0]);
  }
  w.end_object();
}

}  // namespace quorvexia::engine
