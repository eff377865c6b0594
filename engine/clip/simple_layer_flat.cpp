#include "engine/clip/simple_layer_flat.hpp"

#include <algorithm>

#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

SimpleLayerCommonFlat to_flat(const SimpleLayerCommon& s) {
  SimpleLayerCommonFlat f;
  f.vectorization_params = s.vectorization_params;
  f.output = s.output;
  f.duplicator = s.duplicator;
  f.dotter = s.dotter;
  f.camera = s.camera;
  f.color_override = s.color_override;
  f.lissajous.color = s.color;
  f.lissajous.color_fade_ends = s.color_fade_ends;
  f.points = s.source_fidelity.upstream_cap;
  f.source_fidelity = s.source_fidelity;
  f.input_mode = s.input_mode();
  std::visit(
      [&f](const auto& src) {
        using S = std::decay_t<decltype(src)>;
        if constexpr (std::is_same_v<S, ShapeSettings>) {
          f.shape = src;
        } else if constexpr (std::is_same_v<S, LissajousSettings>) {
          f.lissajous.x = src.x;
          f.lissajous.y = src.y;
          f.lissajous.z = src.z;
          f.lissajous.resolution = src.resolution;
        } else if constexpr (std::is_same_v<S, FileSettings>) {
          f.image_path = src.image_path;
          f.ilda_frame_rate = src.ilda_frame_rate;
          f.ilda_speed = src.ilda_speed;
          f.ilda_paused = src.ilda_paused;
          f.ilda_playback_mode = src.ilda_playback_mode;
          f.obj_crease_angle = src.obj_crease_angle;
          f.obj_suggestive_contours = src.obj_suggestive_contours;
          f.obj_visibility_mode = src.obj_visibility_mode;
          f.obj_sc_threshold = src.obj_sc_threshold;
          f.obj_min_projected_chain_length = src.obj_min_projected_chain_length;
          f.obj_max_projected_chains = src.obj_max_projected_chains;
          f.file_resolution = src.file_resolution;
        } else if constexpr (std::is_same_v<S, NdiSettings>) {
          f.ndi_source = src.ndi_source;
          f.syphon_source = src.syphon_source;
          f.spout_source = src.spout_source;
        } else if constexpr (std::is_same_v<S, LaserReceiverSettings>) {
          f.receiver_protocol = src.receiver_protocol;
          // The default point mode is left out of the stored form.
          if (src.laser_receiver_point_mode == LaserReceiverPointMode::RebuildPaths)
            f.laser_receiver_point_mode = src.laser_receiver_point_mode;
        } else if constexpr (std::is_same_v<S, TextSettings>) {
          f.text = src;
        } else {
          static_assert(std::is_same_v<S, DrawSettings>);
          f.draw = src;
        }
      },
      s.source.variant());
  return f;
}

namespace {

SourceConfig source_from_flat(SimpleLayerCommonFlat& f) {
  switch (f.input_mode) {
    case InputMode::Shape:
      return SourceConfig(f.shape);
    case InputMode::Lissajous:
      return SourceConfig(
          LissajousSettings{f.lissajous.x, f.lissajous.y, f.lissajous.z, f.lissajous.resolution});
    case InputMode::File: {
      FileSettings file;
      file.image_path = std::move(f.image_path);
      file.ilda_frame_rate = f.ilda_frame_rate;
      if (file.ilda_frame_rate)
        file.ilda_frame_rate = std::min(std::max(*file.ilda_frame_rate, 1.0f), 120.0f);
      file.ilda_speed = f.ilda_speed;
      file.ilda_paused = f.ilda_paused;
      file.ilda_playback_mode = f.ilda_playback_mode;
      file.obj_crease_angle = f.obj_crease_angle;
      file.obj_suggestive_contours = f.obj_suggestive_contours;
      file.obj_visibility_mode = f.obj_visibility_mode;
      file.obj_sc_threshold = f.obj_sc_threshold;
      file.obj_min_projected_chain_length = f.obj_min_projected_chain_length;
      file.obj_max_projected_chains = f.obj_max_projected_chains;
      file.file_resolution = f.file_resolution;
      return SourceConfig(std::move(file));
    }
    case InputMode::Ndi:
      return SourceConfig(
          NdiSettings{std::move(f.ndi_source), std::move(f.syphon_source), std::move(f.spout_source)});
    case InputMode::LaserReceiver:
      return SourceConfig(LaserReceiverSettings{
          f.receiver_protocol.value_or(ReceiverProtocol::Idn),
          f.laser_receiver_point_mode.value_or(LaserReceiverPointMode::PreserveSamples)});
    case InputMode::Text:
      return SourceConfig(std::move(f.text));
    case InputMode::Draw:
      return SourceConfig(std::move(f.draw));
  }
  return SourceConfig();
}

}  // namespace

SimpleLayerCommon from_flat(SimpleLayerCommonFlat flat) {
  SimpleLayerCommon s;
  s.source = source_from_flat(flat);
  s.color = flat.lissajous.color;
  s.color_fade_ends = flat.lissajous.color_fade_ends;
  s.color_override = flat.color_override;
  s.vectorization_params = flat.vectorization_params;
  s.output = flat.output;
  s.duplicator = flat.duplicator;
  s.dotter = flat.dotter;
  s.camera = flat.camera;
  s.source_fidelity = flat.source_fidelity.value_or(SourceFidelity{flat.points});
  return s;
}

// ---- JSON -------------------------------------------------------------------

namespace {

using json::field;
using F = SimpleLayerCommonFlat;

bool text_is_default(const TextSettings& t) { return t.is_default(); }
bool draw_is_default(const DrawSettings& d) { return d.is_default(); }

const auto& flat_record() {
  static const auto rec =
      json::record<F>(
          "SimpleLayerCommonFlat",                                                         //
          field("input_mode", &F::input_mode),                                             //
          field("ndi_source", &F::ndi_source).skip_if(&json::is_none<std::string>),        //
          field("syphon_source", &F::syphon_source).skip_if(&json::is_none<std::string>),  //
          field("receiver_protocol", &F::receiver_protocol).skip_if(&json::is_none<ReceiverProtocol>),
          field("laser_receiver_point_mode", &F::laser_receiver_point_mode)
              .skip_if(&json::is_none<LaserReceiverPointMode>),
          field("spout_source", &F::spout_source).skip_if(&json::is_none<std::string>),  //
          field("image_path", &F::image_path).skip_if(&json::is_none<std::string>),      //
          field("ilda_speed", &F::ilda_speed).older_name("ilda_fps"),                    //
          field("ilda_frame_rate", &F::ilda_frame_rate).skip_if(&json::is_none<float>),  //
          field("ilda_paused", &F::ilda_paused),                                         //
          field("ilda_playback_mode", &F::ilda_playback_mode),                           //
          field("source_fidelity", &F::source_fidelity),                                 //
          field("points", &F::points),                                                   //
          field("vectorization_params", &F::vectorization_params),                       //
          field("lissajous", &F::lissajous).required().older_name("synth"),              //
          field("color_override", &F::color_override),                                   //
          field("shape", &F::shape),                                                     //
          field("text", &F::text).skip_if(&text_is_default),                             //
          field("draw", &F::draw).skip_if(&draw_is_default),                             //
          field("obj_crease_angle", &F::obj_crease_angle),                               //
          field("obj_suggestive_contours", &F::obj_suggestive_contours),                 //
          field("obj_visibility_mode", &F::obj_visibility_mode),                         //
          field("obj_sc_threshold", &F::obj_sc_threshold),                               //
          field("obj_min_projected_chain_length", &F::obj_min_projected_chain_length),   //
          field("obj_max_projected_chains", &F::obj_max_projected_chains),               //
          field("file_resolution", &F::file_resolution),                                 //
          field("dotter", &F::dotter),                                                   //
          field("duplicator", &F::duplicator),                                           //
          field("output", &F::output),                                                   //
          field("camera", &F::camera))
          .objects_only();
  return rec;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, SimpleLayerCommonFlat& out) {
  return json::read_record(r, v, out, flat_record());
}
void write_json(json::Writer& w, const SimpleLayerCommonFlat& v) { json::write_record(w, v, flat_record()); }

json::Status read_json(json::Reader& r, json::Node v, SimpleLayerCommon& out) {
  SimpleLayerCommonFlat flat;
  QV_JSON_TRY(read_json(r, v, flat));
  out = from_flat(std::move(flat));
  return {};
}
void write_json(json::Writer& w, const SimpleLayerCommon& v) { write_json(w, to_flat(v)); }

std::string dotted_key_path(std::string_view parent, std::string_view key) {
  std::string out;
  out.reserve(parent.size() + key.size() + 1);
  for (char c : parent) {
    if (c == '[') {
      if (!out.empty()) out += '.';
    } else if (c != ']') {
      out += c;
    }
  }
  if (!out.empty()) out += '.';
  out += key;
  return out;
}

std::expected<SimpleLayerCommonFlat, json::Error> read_flat_tracked(const json::Value& tree,
                                                                    const IgnoredKeyFn& report) {
  return json::from_tree<SimpleLayerCommonFlat>(
      tree, [&report](std::string_view parent, std::string_view key) { report(dotted_key_path(parent, key)); });
}

}  // namespace quorvexia::engine::clip
