// The four effect records that shape what a simple layer draws, applied after
// its colour in this order: camera, dotter, duplicator, output transform.
#pragma once

#include <cstdint>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/layer_color.hpp"
#include "engine/clip/sync_rate.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// Turns the layer's path into dots placed along it.
struct Dotter {
  bool enabled = false;
  float count = 20.0f;             // total number of dots
  float phase = 0.0f;              // degrees; shifts the dots along the path
  float path_mix = 0.0f;           // 0..1: the dimmed path under the dots
  bool corner_mode = false;        // a dot on every corner, the rest between them
  float corner_threshold = 30.0f;  // degrees of turn that count as a corner
  float offset_speed = 0.0f;       // stored and written back; nothing reads it
  float phase_speed_hz = 0.0f;
  bool phase_bpm_sync = false;
  SyncRate phase_bpm_sync_rate = SyncRate::Bpm;
  float phase_spread = 0.0f;      // 0..1, phase offset per laser
  bool dot_color_inherit = true;  // off: the dots take dot_color
  LayerColor dot_color{};

  friend bool operator==(const Dotter&, const Dotter&) = default;
};

// Draws copies of the figure, each rotated, scaled and shifted a step further.
struct Duplicator {
  std::uint32_t amount = 1;  // copies, the figure included; below 2 nothing changes
  float rotation = 360.0f;   // degrees, spread evenly over the copies
  float scale = 1.0f;        // each copy relative to the one before
  float shift_x = 0.0f;
  float shift_y = 0.0f;
  MirrorMode mirror_mode = MirrorMode::Off;

  friend bool operator==(const Duplicator&, const Duplicator&) = default;
};

// The last scale, shift and rotation of the layer's output.
struct OutputTransform {
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  float shift_x = 0.0f;  // frame units
  float shift_y = 0.0f;
  float rotation = 0.0f;  // degrees
  // The two scales move together. A new layer has it on; a stored transform
  // without the key reads it as off.
  bool scale_lock = true;

  friend bool operator==(const OutputTransform&, const OutputTransform&) = default;
};

// A 3-D camera looking at the figure.
struct Camera {
  float translate_x = 0.0f;
  float translate_y = 0.0f;
  float translate_z = 0.0f;
  float pan = 0.0f;   // degrees
  float tilt = 0.0f;  // degrees
  float roll = 0.0f;  // degrees

  friend bool operator==(const Camera&, const Camera&) = default;
};

// JSON: one key per field, all always written. Reading: the Dotter needs
// "count", "phase", "path_mix", "corner_threshold"; the Duplicator its five
// numbers; the OutputTransform its five numbers ("scale_lock" missing is
// off); the Camera all but "translate_z". Older names: the dotter's "offset"
// is "phase", the camera's "offset_x/y/z" are "translate_x/y/z".
json::Status read_json(json::Reader& r, json::Node v, Dotter& out);
json::Status read_json(json::Reader& r, json::Node v, Duplicator& out);
json::Status read_json(json::Reader& r, json::Node v, OutputTransform& out);
json::Status read_json(json::Reader& r, json::Node v, Camera& out);
void write_json(json::Writer& w, const Dotter& v);
void write_json(json::Writer& w, const Duplicator& v);
void write_json(json::Writer& w, const OutputTransform& v);
void write_json(json::Writer& w, const Camera& v);

}  // namespace quorvexia::engine::clip
