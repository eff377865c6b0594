#include "engine/clip/lissajous.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {

using json::field;

const auto& lissajous_record() {
  using L = LissajousFlat;
  static const auto rec =
      json::record<L>("LissajousFlat",                       //
                      field("x", &L::x).required(),          //
                      field("y", &L::y).required(),          //
                      field("z", &L::z),                     //
                      field("color", &L::color).required(),  //
                      field("color_fade_ends", &L::color_fade_ends), field("resolution", &L::resolution));
  return rec;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, LissajousFlat& out) {
  return json::read_record(r, v, out, lissajous_record());
}
void write_json(json::Writer& w, const LissajousFlat& v) { json::write_record(w, v, lissajous_record()); }

}  // namespace quorvexia::engine::clip
