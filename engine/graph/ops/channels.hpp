// Multi-channel scalar operations: polar coordinates to x, y, z and back.
// Angles count full turns (1 = 2π radians). The polar angle `elevation` is
// measured from the +z axis, so a quarter turn lies in the x-y plane; the
// azimuth `phase` runs in the x-y plane from +x towards +y.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "engine/graph/ops/colorize.hpp"
#include "engine/graph/ops/point_values.hpp"

namespace quorvexia::engine::graph {

// (x, y, z) of a point at distance r, azimuth `phase` and polar angle
// `elevation`.
std::array<float, 3> from_polar(float r, float phase, float elevation);

// (r, phase, elevation) of the point (x, y, z): phase in [0, 1), elevation
// in [0, 0.5]. The origin gives (0, 0, 0).
std::array<float, 3> to_polar(float x, float y, float z);

// Splits a list of colours into its red, green and blue channels for
// r.size() points (g and b must be as long): point i takes entry i, the last
// entry past the end of the list, black when the list is empty.
void split_rgb(std::span<const RgbF> colours, std::span<float> r, std::span<float> g, std::span<float> b);

// HSV colours of out.size() points as RGB on the 8-bit grid, scaled to
// [0, 1]: point i is hsv_to_rgb(hue[i] * hue_factor, saturation[i],
// value[i]) with each channel divided by 255, bit for bit (hue_factor takes
// the hue to degrees).
void hsv_to_unit_rgb(PointValues hue, float hue_factor, PointValues saturation, PointValues value,
                     std::span<RgbF> out);

}  // namespace quorvexia::engine::graph
