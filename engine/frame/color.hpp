#pragma once

// Hue-based colour conversion to the 8-bit RGB of frames, and easing curves.

#include "engine/frame/easing.hpp"
#include "engine/frame/rgb.hpp"

namespace quorvexia::engine {

// round(c * 255) half away from zero, clamped to 0..255; NaN gives 0.
std::uint8_t quantise_channel(float c);

// h in degrees; s and l nominally 0..1 (not clamped).
Rgb8 hsl_to_rgb(float h, float s, float l);

// h in degrees; s and v nominally 0..1 (not clamped).
Rgb8 hsv_to_rgb(float h, float s, float v);

// Shapes a progress value, clamped to 0..1 first (NaN stays NaN).
float apply_easing(CurveType kind, float t);

}  // namespace quorvexia::engine
