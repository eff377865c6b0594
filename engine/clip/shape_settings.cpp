#include "engine/clip/shape_settings.hpp"

#include <cmath>

#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

ResolutionSetting resolution_from_manual(std::uint8_t v) {
  // The single-precision float nearest to ln(64).
  constexpr float kLn64 = 4.1588830833596715f;
  const float t = static_cast<float>(v) / 100.0f;
  const float x = std::exp(t * kLn64 + kLn64);
  if (x < 192.0f) return ResolutionSetting::Low;
  if (x < 384.0f) return ResolutionSetting::Medium;
  if (x < 1024.0f) return ResolutionSetting::High;
  return ResolutionSetting::VeryHigh;
}

namespace {

// Reading names of a resolution: index 0 "auto", 1 "manual", 2.. the levels.
const json::EnumSpec kResolutionReadSpec{kResolutionSettingReadNames};
constexpr std::uint32_t kReadAuto = 0;
constexpr std::uint32_t kReadManual = 1;
constexpr std::uint32_t kReadFirstLevel = 2;

const json::EnumSpec kLinePivotSpec{kLinePivotNames};
const json::EnumSpec kSyncRateSpec{kSyncRateNames};

}  // namespace

json::Status read_json(json::Reader& r, const json::Value& v, ResolutionSetting& out) {
  json::Tagged t;
  QV_JSON_TRY(json::read_tag(r, v, kResolutionReadSpec, t));
  if (t.index == kReadManual) {
    if (!t.payload || t.payload->is_null()) return r.fail(v, json::invalid_type("unit variant", "newtype variant"));
    json::PathScope scope(r, t.name);
    std::uint8_t n = 0;
    QV_JSON_TRY(json::read_json(r, *t.payload, n));
    out = resolution_from_manual(n);
    return {};
  }
  QV_JSON_TRY(json::read_unit_payload(r, v, t));
  out = t.index == kReadAuto ? ResolutionSetting::High : static_cast<ResolutionSetting>(t.index - kReadFirstLevel);
  return {};
}

void write_json(json::Writer& w, ResolutionSetting v) { w.string(name(v)); }

json::Status read_json(json::Reader& r, const json::Value& v, LinePivot& out) {
  return json::read_enum(r, v, kLinePivotSpec, out);
}
void write_json(json::Writer& w, LinePivot v) { w.string(name(v)); }

json::Status read_json(json::Reader& r, const json::Value& v, SyncRate& out) {
  return json::read_enum(r, v, kSyncRateSpec, out);
}
void write_json(json::Writer& w, SyncRate v) { w.string(name(v)); }

}  // namespace quorvexia::engine::clip
