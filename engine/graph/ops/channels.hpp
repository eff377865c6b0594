// Multi-channel scalar operations: polar coordinates to x, y, z and back.
// Angles count full turns (1 = 2π radians). The polar angle `elevation` is
// measured from the +z axis, so a quarter turn lies in the x-y plane; the
// azimuth `phase` runs in the x-y plane from +x towards +y.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "engine/graph/ops/colorize.hpp"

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

}  // namespace quorvexia::engine::graph
