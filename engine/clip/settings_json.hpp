// JSON forms of the small enumerations that clip settings and node kinds
// hold: point resolution, line pivot, sync rate, waveform, mirror mode and
// curve type. Each is written as its name; the readers take the name as a
// string or as {"name": null}. Include from .cpp files only.
#pragma once

#include <optional>
#include <string_view>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/modulation/curve_type.hpp"
#include "engine/clip/shape_settings.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

// A record field read and written by the given functions alone, for member
// types that have no read_json / write_json of their own.
template <class T, class M>
struct CustomField {
  std::string_view key;
  M T::*member;
  json::detail::ReadFn<M> reader;
  json::detail::WriteFn<M> writer;
  bool is_required = false;
  std::optional<M> default_value{};
  json::detail::SkipFn<M> skip = nullptr;

  CustomField required() const {
    CustomField f = *this;
    f.is_required = true;
    return f;
  }
  CustomField or_default(M v) const {
    CustomField f = *this;
    f.default_value = std::move(v);
    return f;
  }
  json::Status read(json::Reader& r, const json::Value& v, T& out) const { return reader(r, v, out.*member); }
  void write(json::Writer& w, const T& in) const { writer(w, in.*member); }
  void apply_default(T& out) const {
    if (default_value) out.*member = *default_value;
  }
};

template <class T, class M>
constexpr CustomField<T, M> custom_field(std::string_view key, M T::*member, json::detail::ReadFn<M> reader,
                                         json::detail::WriteFn<M> writer) {
  return CustomField<T, M>{key, member, reader, writer};
}

// Also accepts "auto" (High) and {"manual": n} (the level of n's point count).
json::Status read_resolution_setting(json::Reader& r, const json::Value& v, ResolutionSetting& out);
void write_resolution_setting(json::Writer& w, const ResolutionSetting& v);

json::Status read_line_pivot(json::Reader& r, const json::Value& v, LinePivot& out);
void write_line_pivot(json::Writer& w, const LinePivot& v);

json::Status read_sync_rate(json::Reader& r, const json::Value& v, SyncRate& out);
void write_sync_rate(json::Writer& w, const SyncRate& v);

// Also accepts "Line", read as Saw.
json::Status read_waveform_type(json::Reader& r, const json::Value& v, WaveformType& out);
void write_waveform_type(json::Writer& w, const WaveformType& v);

json::Status read_mirror_mode(json::Reader& r, const json::Value& v, MirrorMode& out);
void write_mirror_mode(json::Writer& w, const MirrorMode& v);

json::Status read_curve_type(json::Reader& r, const json::Value& v, CurveType& out);
void write_curve_type(json::Writer& w, const CurveType& v);

}  // namespace quorvexia::engine::clip
