// The colour of a simple layer, of its lissajous settings and of the dotter's
// dots: hue, saturation and lightness or value, kept in the model it was made
// in, with its packed 8-bit RGB form for parameter reads and writes.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// Hue in degrees (0 and 360 both red, stored unwrapped); saturation and
// lightness nominally 0..1. Nothing is clamped when stored. The defaults are
// pure red.
struct HslColor {
  float hue = 360.0f;
  float saturation = 1.0f;
  float lightness = 0.5f;
  friend bool operator==(const HslColor&, const HslColor&) = default;
};

struct HsvColor {
  float hue = 360.0f;
  float saturation = 1.0f;
  float value = 1.0f;
  friend bool operator==(const HsvColor&, const HsvColor&) = default;
};

struct LayerColor {
  std::variant<HslColor, HsvColor> model{HslColor{}};

  static LayerColor hsl(float hue, float saturation, float lightness) {
    return LayerColor{HslColor{hue, saturation, lightness}};
  }
  static LayerColor hsv(float hue, float saturation, float value) {
    return LayerColor{HsvColor{hue, saturation, value}};
  }
  friend bool operator==(const LayerColor&, const LayerColor&) = default;
};

// The colour as packed RGB (0xBBGGRR, red in bits 0-7), each channel rounded
// half away from zero and clamped.
std::uint32_t color_to_rgb(const LayerColor& c);

// Sets the colour from packed RGB (low 24 bits), keeping its model. When the
// colour already shows that RGB it is left exactly as it was, so re-applying
// a colour never disturbs its hue or saturation.
void set_color_rgb(LayerColor& c, std::uint32_t rgb);

// Debug text: "Hsl(HslColor { hue: 360.0, saturation: 1.0, lightness: 0.5 })".
std::string to_string(const LayerColor& c);

// JSON: {"Hsl": {"hue", "saturation", "lightness"}} or {"Hsv": {..., "value"}};
// the inner record also reads from an array of its three numbers. All three
// members are required.
json::Status read_json(json::Reader& r, json::Node v, LayerColor& out);
void write_json(json::Writer& w, const LayerColor& v);

}  // namespace quorvexia::engine::clip
