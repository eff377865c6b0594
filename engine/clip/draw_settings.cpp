#include "engine/clip/draw_settings.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {

using json::field;

const auto& draw_settings_record() {
  using D = DrawSettings;
  static const auto rec = json::record<D>("DrawSettings",                                 //
                                          field("objects", &D::objects),                  //
                                          field("reveal_progress", &D::reveal_progress),  //
                                          field("trail", &D::trail),                      //
                                          field("tail_fade", &D::tail_fade),              //
                                          field("explode", &D::explode));
  return rec;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, DrawSettings& out) {
  return json::read_record(r, v, out, draw_settings_record());
}
void write_json(json::Writer& w, const DrawSettings& v) { json::write_record(w, v, draw_settings_record()); }

}  // namespace quorvexia::engine::clip
