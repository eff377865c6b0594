// The flat stored form of a simple layer's settings: the settings of every
// kind of source side by side in one record of 30 keys, the one form in which
// the settings are written to projects, packs, undo records and control-API
// bodies. Writing is record -> flat -> JSON, reading the reverse.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/clip/simple_layer.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// Fields in declaration order; each key is the field's name. "ilda_fps" is
// read as "ilda_speed" and "synth" as "lissajous", never written.
struct SimpleLayerCommonFlat {
  InputMode input_mode = InputMode::Shape;
  std::optional<std::string> ndi_source;
  std::optional<std::string> syphon_source;
  std::optional<ReceiverProtocol> receiver_protocol;
  std::optional<LaserReceiverPointMode> laser_receiver_point_mode;
  std::optional<std::string> spout_source;
  std::optional<std::string> image_path;
  float ilda_speed = 1.0f;
  std::optional<float> ilda_frame_rate;
  bool ilda_paused = false;
  IldaPlaybackMode ilda_playback_mode = IldaPlaybackMode::Loop;
  std::optional<SourceFidelity> source_fidelity;
  std::uint64_t points = 500;  // older key of the point cap
  vectorizer::VectorizationParams vectorization_params;
  LissajousFlat lissajous;
  bool color_override = false;
  ShapeSettings shape;
  TextSettings text;
  DrawSettings draw;
  float obj_crease_angle = 30.0f;
  bool obj_suggestive_contours = false;
  ObjVisibilityMode obj_visibility_mode = ObjVisibilityMode::BackfaceCull;
  float obj_sc_threshold = 0.01f;
  float obj_min_projected_chain_length = 0.0f;
  std::uint64_t obj_max_projected_chains = 0;
  ResolutionSetting file_resolution = ResolutionSetting::High;
  Dotter dotter;
  Duplicator duplicator;
  OutputTransform output;
  Camera camera;

  friend bool operator==(const SimpleLayerCommonFlat&, const SimpleLayerCommonFlat&) = default;
};

// Record -> flat: the common settings, the layer colour and fade into
// "lissajous", the point cap into both "points" and "source_fidelity", and
// the active source's settings over the empty values of the others.
SimpleLayerCommonFlat to_flat(const SimpleLayerCommon& s);

// Flat -> record: the source named by "input_mode" from its own fields only
// (a file source's frame rate clamped into 1..120), the common settings
// whatever the source; the point cap from "source_fidelity", else "points".
SimpleLayerCommon from_flat(SimpleLayerCommonFlat flat);

// JSON: one object of the 30 keys (objects only). Written always except the
// absent optional texts, protocols and frame rate, a default "text" and a
// default "draw"; "source_fidelity" is null when absent. Reading: unknown
// keys skipped, "lissajous" (or "synth") required, every other key taking
// its missing value.
json::Status read_json(json::Reader& r, json::Node v, SimpleLayerCommonFlat& out);
void write_json(json::Writer& w, const SimpleLayerCommonFlat& v);

// Told the path of every key the tracked reading skips, as the control API
// writes it: keys and array positions from the settings object down, joined
// by "." ("shape.sides", "draw.objects.2.label").
using IgnoredKeyFn = std::function<void(std::string_view path)>;

// One skipped key's place as the JSON reader reports it (the holding object's
// path, list positions as "[n]") in the dotted form above:
// ("draw.objects[2]", "label") -> "draw.objects.2.label".
std::string dotted_key_path(std::string_view parent, std::string_view key);

// Reads the flat settings from an object of a parsed document tree exactly
// as the plain reader does, reporting every key it skips (nested ones
// included) before it returns; reports made before an error stay made. A
// name-only enumeration given as {"Name": {}} is refused here.
std::expected<SimpleLayerCommonFlat, json::Error> read_flat_tracked(const json::Value& tree,
                                                                    const IgnoredKeyFn& report);

}  // namespace quorvexia::engine::clip
