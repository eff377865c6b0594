#include "engine/clip/layer_color.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/clip/debug_text.hpp"
#include "engine/frame/color.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

std::uint32_t color_to_rgb(const LayerColor& c) {
  if (const auto* hsl = std::get_if<HslColor>(&c.model))
    return pack_rgb(hsl_to_rgb(hsl->hue, hsl->saturation, hsl->lightness));
  const auto& hsv = std::get<HsvColor>(c.model);
  return pack_rgb(hsv_to_rgb(hsv.hue, hsv.saturation, hsv.value));
}

void set_color_rgb(LayerColor& c, std::uint32_t rgb) {
  constexpr float kEpsilon = 1.1920929e-7f;
  rgb &= 0xFFFFFFu;
  if (color_to_rgb(c) == rgb) return;
  const Rgb8 ch = unpack_rgb(rgb);
  const float r = static_cast<float>(ch.r) / 255.0f;
  const float g = static_cast<float>(ch.g) / 255.0f;
  const float b = static_cast<float>(ch.b) / 255.0f;
  const float max = std::max({r, g, b});
  const float min = std::min({r, g, b});
  const float chroma = max - min;
  const bool grey = chroma < kEpsilon;
  float hue = 0.0f;
  if (!grey) {
    if (std::fabs(max - r) < kEpsilon)
      hue = (g - b) / chroma + (b > g ? 6.0f : 0.0f);
    else if (std::fabs(max - g) < kEpsilon)
      hue = (b - r) / chroma + 2.0f;
    else
      hue = (r - g) / chroma + 4.0f;
    hue *= 60.0f;
  }
  if (auto* hsv = std::get_if<HsvColor>(&c.model)) {
    *hsv = grey ? HsvColor{0.0f, 0.0f, max} : HsvColor{hue, chroma / max, max};
    return;
  }
  const float l = (max + min) / 2.0f;
  if (grey) {
    c.model = HslColor{0.0f, 0.0f, l};
    return;
  }
  const float s = l > 0.5f ? chroma / (2.0f - max - min) : chroma / (max + min);
  c.model = HslColor{hue, s, l};
}

std::string to_string(const LayerColor& c) {
  if (const auto* hsl = std::get_if<HslColor>(&c.model))
    return "Hsl(" +
           debug_record("HslColor", {{"hue", debug_text(hsl->hue)},
                                     {"saturation", debug_text(hsl->saturation)},
                                     {"lightness", debug_text(hsl->lightness)}}) +
           ")";
  const auto& hsv = std::get<HsvColor>(c.model);
  return "Hsv(" +
         debug_record("HsvColor", {{"hue", debug_text(hsv.hue)},
                                   {"saturation", debug_text(hsv.saturation)},
                                   {"value", debug_text(hsv.value)}}) +
         ")";
}

// ---- JSON -------------------------------------------------------------------

namespace {

using json::field;

constexpr std::array<std::string_view, 2> kModelNames = {"Hsl", "Hsv"};
const json::EnumSpec kModelSpec{kModelNames};

const auto& hsl_record() {
  static const auto rec = json::record<HslColor>("HslColor",                               //
                                                 field("hue", &HslColor::hue).required(),  //
                                                 field("saturation", &HslColor::saturation).required(),
                                                 field("lightness", &HslColor::lightness).required());
  return rec;
}

const auto& hsv_record() {
  static const auto rec = json::record<HsvColor>("HsvColor",                               //
                                                 field("hue", &HsvColor::hue).required(),  //
                                                 field("saturation", &HsvColor::saturation).required(),
                                                 field("value", &HsvColor::value).required());
  return rec;
}

}  // namespace

// The model's name adds nothing to key paths: an unknown key inside the
// colour under "color" is reported as "color.<key>".
json::Status read_json(json::Reader& r, json::Node v, LayerColor& out) {
  json::Tagged t;
  QV_JSON_TRY(json::read_tag(r, v, kModelSpec, t));
  QV_JSON_TRY(json::expect_newtype_payload(r, v, t));
  if (t.index == 0) {
    HslColor hsl;
    QV_JSON_TRY(json::read_record(r, t.payload, hsl, hsl_record()));
    out.model = hsl;
  } else {
    HsvColor hsv;
    QV_JSON_TRY(json::read_record(r, t.payload, hsv, hsv_record()));
    out.model = hsv;
  }
  return {};
}

void write_json(json::Writer& w, const LayerColor& v) {
  w.begin_object();
  if (const auto* hsl = std::get_if<HslColor>(&v.model)) {
    w.key(kModelNames[0]);
    json::write_record(w, *hsl, hsl_record());
  } else {
    w.key(kModelNames[1]);
    json::write_record(w, std::get<HsvColor>(v.model), hsv_record());
  }
  w.end_object();
}

}  // namespace quorvexia::engine::clip
