// The JSON forms of a mask's outline and mode.
#include "engine/clip/mask.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {

using json::field;

// Every member is required when reading; a file written with a non-finite
// member gets 0 there, which leaves the mask inert rather than unreadable.
template <class T>
auto member(std::string_view key, float T::*m) {
  return field(key, m).required().or_default(0.0f);
}

const auto& circle_record() {
  using C = MaskCircle;
  static const auto rec =
      json::record<C>("Circle", member("cx", &C::cx), member("cy", &C::cy), member("r", &C::r));
  return rec;
}

const auto& ellipse_record() {
  using E = MaskEllipse;
  static const auto rec =
      json::record<E>("Ellipse", member("cx", &E::cx), member("cy", &E::cy), member("rx", &E::rx),
                      member("ry", &E::ry), member("rotation", &E::rotation));
  return rec;
}

const auto& rect_record() {
  using R = MaskRect;
  static const auto rec = json::record<R>(
      "Rect", member("cx", &R::cx), member("cy", &R::cy), member("hw", &R::hw), member("hh", &R::hh),
      member("rotation", &R::rotation), member("corner_radius", &R::corner_radius));
  return rec;
}

const json::EnumSpec kShapeSpec{kMaskShapeNames};
// The layer content reader buffers its keys, where the index stands too.
const json::EnumSpec kModeSpec = json::EnumSpec{kMaskModeNames}.with_buffered_index();

// The members of one kind, from an object or an array of their values,
// whatever the source.
template <class T, class Rec>
json::Status read_kind(json::Reader& r, json::Node v, const json::Tagged& t, const Rec& rec,
                       std::string_view variant_name, MaskShape& out) {
  if (!t.payload) return r.fail(v, json::invalid_type("unit variant", "struct variant"));
  json::PathScope scope(r, t.name);
  T kind;
  QV_JSON_TRY(json::read_record(r, t.payload, kind, rec, variant_name));
  out.shape = kind;
  return {};
}

template <class T, class Rec>
void write_kind(json::Writer& w, std::string_view name, const T& kind, const Rec& rec) {
  w.begin_object();
  w.key(name);
  json::write_record(w, kind, rec);
  w.end_object();
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, MaskShape& out) {
  json::Tagged t;
  QV_JSON_TRY(json::read_tag(r, v, kShapeSpec, t));
  switch (t.index) {
    case 0:
      return read_kind<MaskCircle>(r, v, t, circle_record(), "MaskShape::Circle", out);
    case 1:
      return read_kind<MaskEllipse>(r, v, t, ellipse_record(), "MaskShape::Ellipse", out);
    default:
      return read_kind<MaskRect>(r, v, t, rect_record(), "MaskShape::Rect", out);
  }
}

void write_json(json::Writer& w, const MaskShape& v) {
  if (const auto* c = std::get_if<MaskCircle>(&v.shape))
    write_kind(w, kMaskShapeNames[0], *c, circle_record());
  else if (const auto* e = std::get_if<MaskEllipse>(&v.shape))
    write_kind(w, kMaskShapeNames[1], *e, ellipse_record());
  else
    write_kind(w, kMaskShapeNames[2], std::get<MaskRect>(v.shape), rect_record());
}

json::Status read_json(json::Reader& r, json::Node v, MaskMode& out) {
  return json::read_enum(r, v, kModeSpec, out);
}
void write_json(json::Writer& w, MaskMode v) { json::write_enum(w, kModeSpec, v); }

}  // namespace quorvexia::engine::clip
