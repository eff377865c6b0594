// The settings of a lissajous source (three axis oscillators and a point
// resolution) and the "lissajous" object of a simple layer's flat settings,
// which also carries the layer's colour and its fade at path ends.
#pragma once

#include "engine/clip/layer_color.hpp"
#include "engine/clip/oscillator.hpp"
#include "engine/clip/shape_settings.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// A new lissajous source: the default oscillator on every axis, whose level
// of 0 holds the beam still until an axis is given a level.
struct LissajousSettings {
  Oscillator x;
  Oscillator y;
  Oscillator z;
  ResolutionSetting resolution = ResolutionSetting::High;

  friend bool operator==(const LissajousSettings&, const LissajousSettings&) = default;
};

// Stored under "lissajous" for every simple layer, whatever its source: the
// lissajous source's oscillators and resolution (the defaults for other
// sources) beside the layer's colour and colour fade.
struct LissajousFlat {
  Oscillator x;
  Oscillator y;
  Oscillator z;
  LayerColor color;
  float color_fade_ends = 0.0f;  // brightness fade toward path end points
  ResolutionSetting resolution = ResolutionSetting::High;

  friend bool operator==(const LissajousFlat&, const LissajousFlat&) = default;
};

// JSON: "x", "y", "z", "color", "color_fade_ends", "resolution", all written.
// Reading needs "x", "y" and "color" (checked in that order); "z" missing is
// the default oscillator, "color_fade_ends" 0, "resolution" "high". The array
// form holds at least x, y, z and color.
json::Status read_json(json::Reader& r, json::Node v, LissajousFlat& out);
void write_json(json::Writer& w, const LissajousFlat& v);

}  // namespace quorvexia::engine::clip
