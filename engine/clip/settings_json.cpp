#include "engine/clip/settings_json.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {

// Reading names of a resolution, in the order the unknown-variant message
// lists them; index 0 is "auto", 1 "manual", 2.. the four levels.
const json::EnumSpec kResolutionReadSpec{kResolutionSettingReadNames};
constexpr std::uint32_t kResolutionAuto = 0;
constexpr std::uint32_t kResolutionManual = 1;

const json::EnumSpec kLinePivotSpec{kLinePivotNames};
const json::EnumSpec kSyncRateSpec{kSyncRateNames};

constexpr std::string_view kWaveformListed[] = {"Sine", "Triangle", "Square", "Line", "Saw"};
constexpr json::Alias kWaveformAliases[] = {{"Line", 3}};
const json::EnumSpec kWaveformSpec{kWaveformTypeNames, kWaveformAliases, kWaveformListed};

const json::EnumSpec kMirrorModeSpec{kMirrorModeNames};
const json::EnumSpec kCurveTypeSpec{kCurveTypeNames};

}  // namespace

json::Status read_resolution_setting(json::Reader& r, const json::Value& v, ResolutionSetting& out) {
  json::Tagged t;
  QV_JSON_TRY(json::read_tag(r, v, kResolutionReadSpec, t));
  if (t.index == kResolutionManual) {
    if (!t.payload || t.payload->is_null())
      return r.fail(v, json::invalid_type("unit variant", "newtype variant"));
    json::PathScope scope(r, t.name);
    std::uint8_t n = 0;
    QV_JSON_TRY(json::read_json(r, *t.payload, n));
    out = resolution_from_manual(n);
    return {};
  }
  QV_JSON_TRY(json::read_unit_payload(r, v, t));
  out = t.index == kResolutionAuto ? ResolutionSetting::High : static_cast<ResolutionSetting>(t.index - 2);
  return {};
}

void write_resolution_setting(json::Writer& w, const ResolutionSetting& v) { w.string(name(v)); }

json::Status read_line_pivot(json::Reader& r, const json::Value& v, LinePivot& out) {
  return json::read_enum(r, v, kLinePivotSpec, out);
}
void write_line_pivot(json::Writer& w, const LinePivot& v) { json::write_enum(w, kLinePivotSpec, v); }

json::Status read_sync_rate(json::Reader& r, const json::Value& v, SyncRate& out) {
  return json::read_enum(r, v, kSyncRateSpec, out);
}
void write_sync_rate(json::Writer& w, const SyncRate& v) { json::write_enum(w, kSyncRateSpec, v); }

json::Status read_waveform_type(json::Reader& r, const json::Value& v, WaveformType& out) {
  return json::read_enum(r, v, kWaveformSpec, out);
}
void write_waveform_type(json::Writer& w, const WaveformType& v) { json::write_enum(w, kWaveformSpec, v); }

json::Status read_mirror_mode(json::Reader& r, const json::Value& v, MirrorMode& out) {
  return json::read_enum(r, v, kMirrorModeSpec, out);
}
void write_mirror_mode(json::Writer& w, const MirrorMode& v) { json::write_enum(w, kMirrorModeSpec, v); }

json::Status read_curve_type(json::Reader& r, const json::Value& v, CurveType& out) {
  return json::read_enum(r, v, kCurveTypeSpec, out);
}
void write_curve_type(json::Writer& w, const CurveType& v) { json::write_enum(w, kCurveTypeSpec, v); }

}  // namespace quorvexia::engine::clip
