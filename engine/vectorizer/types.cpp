#include "engine/vectorizer/types.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::vectorizer {

namespace {

using json::field;

// Layer settings are read through a buffered copy, where the index stands too.
const json::EnumSpec kAspectRatioSpec = json::EnumSpec{kAspectRatioNames}.with_buffered_index();

const auto& params_record() {
  using P = VectorizationParams;
  static const auto rec = json::record<P>("VectorizationParams",                    //
                                          field("aspect_ratio", &P::aspect_ratio),  //
                                          field("threshold", &P::threshold),        //
                                          field("gamma", &P::gamma),                //
                                          field("denoise", &P::denoise),            //
                                          field("smooth_iterations", &P::smooth_iterations),
                                          field("color_smoothing", &P::color_smoothing),  //
                                          field("min_path_points", &P::min_path_points));
  return rec;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, AspectRatio& out) {
  return json::read_enum(r, v, kAspectRatioSpec, out);
}
void write_json(json::Writer& w, AspectRatio v) { json::write_enum(w, kAspectRatioSpec, v); }

json::Status read_json(json::Reader& r, json::Node v, VectorizationParams& out) {
  return json::read_record(r, v, out, params_record());
}
void write_json(json::Writer& w, const VectorizationParams& v) { json::write_record(w, v, params_record()); }

}  // namespace quorvexia::engine::vectorizer
