#include "engine/clip/layer_transforms.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {

using json::field;

const auto& dotter_record() {
  using D = Dotter;
  static const auto rec = json::record<D>(
      "Dotter",                                                                                             //
      field("enabled", &D::enabled),                                                                        //
      field("count", &D::count).required(),                                                                 //
      field("phase", &D::phase).required().older_name("offset"),                                            //
      field("path_mix", &D::path_mix).required(),                                                           //
      field("corner_mode", &D::corner_mode),                                                                //
      field("corner_threshold", &D::corner_threshold).required(), field("offset_speed", &D::offset_speed),  //
      field("phase_speed_hz", &D::phase_speed_hz),                                                          //
      field("phase_bpm_sync", &D::phase_bpm_sync),                                                          //
      field("phase_bpm_sync_rate", &D::phase_bpm_sync_rate), field("phase_spread", &D::phase_spread),       //
      field("dot_color_inherit", &D::dot_color_inherit),                                                    //
      field("dot_color", &D::dot_color));
  return rec;
}

const auto& duplicator_record() {
  using D = Duplicator;
  static const auto rec =
      json::record<D>("Duplicator",                                                                      //
                      field("amount", &D::amount).required(),                                            //
                      field("rotation", &D::rotation).required(), field("scale", &D::scale).required(),  //
                      field("shift_x", &D::shift_x).required(),                                          //
                      field("shift_y", &D::shift_y).required(),                                          //
                      field("mirror_mode", &D::mirror_mode));
  return rec;
}

const auto& output_record() {
  using O = OutputTransform;
  static const auto rec = json::record<O>("OutputTransform",                         //
                                          field("scale_x", &O::scale_x).required(),  //
                                          field("scale_y", &O::scale_y).required(),  //
                                          field("shift_x", &O::shift_x).required(),  //
                                          field("shift_y", &O::shift_y).required(),  //
                                          field("rotation", &O::rotation).required(),
                                          field("scale_lock", &O::scale_lock).or_default(false));
  return rec;
}

const auto& camera_record() {
  using C = Camera;
  static const auto rec =
      json::record<C>("Camera",                                                                 //
                      field("translate_x", &C::translate_x).required().older_name("offset_x"),  //
                      field("translate_y", &C::translate_y).required().older_name("offset_y"),  //
                      field("translate_z", &C::translate_z).older_name("offset_z"),             //
                      field("pan", &C::pan).required(),                                         //
                      field("tilt", &C::tilt).required(),                                       //
                      field("roll", &C::roll).required());
  return rec;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, Dotter& out) {
  return json::read_record(r, v, out, dotter_record());
}
json::Status read_json(json::Reader& r, json::Node v, Duplicator& out) {
  return json::read_record(r, v, out, duplicator_record());
}
json::Status read_json(json::Reader& r, json::Node v, OutputTransform& out) {
  return json::read_record(r, v, out, output_record());
}
json::Status read_json(json::Reader& r, json::Node v, Camera& out) {
  return json::read_record(r, v, out, camera_record());
}
void write_json(json::Writer& w, const Dotter& v) { json::write_record(w, v, dotter_record()); }
void write_json(json::Writer& w, const Duplicator& v) { json::write_record(w, v, duplicator_record()); }
void write_json(json::Writer& w, const OutputTransform& v) { json::write_record(w, v, output_record()); }
void write_json(json::Writer& w, const Camera& v) { json::write_record(w, v, camera_record()); }

}  // namespace quorvexia::engine::clip
