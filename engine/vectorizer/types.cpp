#include "engine/vectorizer/types.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::vectorizer {

namespace {

using json::field;

const json::EnumSpec kAspectRatioSpec{kAspectRatioNames};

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
  // Buffered content may give the value by its index.
  if (r.source() == json::Source::Buffered) {
    const auto u = v.unsigned_integer();
    if (u || v.negative_integer().has_value()) {
      if (!u || *u >= kAspectRatioNames.size())
        return r.fail(v, json::invalid_value(json::describe(v), "variant index 0 <= i < 2"));
      out = static_cast<AspectRatio>(*u);
      return {};
    }
  }
  return json::read_enum(r, v, kAspectRatioSpec, out);
}
void write_json(json::Writer& w, AspectRatio v) { json::write_enum(w, kAspectRatioSpec, v); }

json::Status read_json(json::Reader& r, json::Node v, VectorizationParams& out) {
  return json::read_record(r, v, out, params_record());
}
void write_json(json::Writer& w, const VectorizationParams& v) { json::write_record(w, v, params_record()); }

}  // namespace quorvexia::engine::vectorizer
