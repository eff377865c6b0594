#include "engine/graph/ops/channels.hpp"

#include <algorithm>

#include <cmath>
#include <cstdint>

#include "engine/graph/ops/vector_math.hpp"

namespace quorvexia::engine::graph {
namespace {

constexpr float kTau = 6.2831855f;

// An angle in radians as a turn in [0, 1). A tiny negative angle would
// round up to exactly one turn after adding 1; that is the same direction
// as 0 and is reported as 0.
float to_turn(float radians) {
  float t = radians / kTau;
  if (t < 0.0f) t += 1.0f;
  if (t >= 1.0f) t = 0.0f;
  return t;
}

// quantise_channel(c) / 255 with the rounding and clamping chosen by
// masks.
inline float unit_channel(float c) {
  const float w = c * 255.0f;
  const bool low = !(w >= 0.5f);  // also NaN
  const bool high = w >= 254.5f;
  const float rounded =
      static_cast<float>(static_cast<std::int32_t>(select_bits(low || high, 0.0f, w + 0.5f)));
  return select_bits(high, 255.0f, select_bits(low, 0.0f, rounded)) / 255.0f;
}

// Points per block: the loop writes whole channels, which vectorise, and
// they are interleaved into colours afterwards.
constexpr std::size_t kHsvBlock = 64;

// hsv_to_rgb's arithmetic for points [begin, begin + count), the sector's
// switch turned into selects.
template <class Hue, class Sat, class Val>
void hsv_block(Hue hue, float hue_factor, Sat saturation, Val value, std::size_t begin, std::size_t count,
               float* red, float* green, float* blue) {
#pragma omp simd
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = begin + k;
    const float s = saturation[i];
    const float v = value[i];
    const float x = hue[i] * hue_factor / 60.0f;
    const std::int32_t whole = saturated_int32(floor_exact(x));
    const float f = x - static_cast<float>(whole);
    const float p = (1.0f - s) * v;
    const float q = (1.0f - s * f) * v;
    const float u = (1.0f - s * (1.0f - f)) * v;
    std::int32_t sector = whole % 6;
    sector += 6 & -static_cast<std::int32_t>(sector < 0);
    // Pairs of sectors by one unsigned range test each (a test of two
    // values would become a bit lookup the vector units lack).
    const auto in_pair = [sector](std::int32_t first) {
      return static_cast<std::uint32_t>(sector - first) < 2u;
    };
    const float r = select_bits(!in_pair(1) && !in_pair(3), v,
                                select_bits(sector == 1, q, select_bits(sector == 4, u, p)));
    const float g = select_bits(in_pair(1), v, select_bits(sector == 0, u, select_bits(sector == 3, q, p)));
    const float b = select_bits(in_pair(3), v, select_bits(sector == 2, u, select_bits(sector == 5, q, p)));
    red[k] = unit_channel(r);
    green[k] = unit_channel(g);
    blue[k] = unit_channel(b);
  }
}

template <class Hue, class Sat, class Val>
void hsv_points(Hue hue, float hue_factor, Sat saturation, Val value, std::span<RgbF> out) {
  float red[kHsvBlock], green[kHsvBlock], blue[kHsvBlock];
  for (std::size_t begin = 0; begin < out.size(); begin += kHsvBlock) {
    const std::size_t count = std::min(kHsvBlock, out.size() - begin);
    hsv_block(hue, hue_factor, saturation, value, begin, count, red, green, blue);
    for (std::size_t k = 0; k < count; ++k) out[begin + k] = RgbF{red[k], green[k], blue[k]};
  }
}

// An input read through PointValues::at: a per-point list shorter than the
// points repeats its last value.
struct PointValuesReader {
  PointValues in;
  float operator[](std::size_t i) const { return in.at(i); }
};

// Runs body with the input as a repeated value or an array.
template <class Body>
void with_input(PointValues in, Body&& body) {
  if (in.is_uniform()) {
    body(RepeatedValue{in.first()});
  } else {
    body(ValueArray{in.values.data()});
  }
}

}  // namespace

void hsv_to_unit_rgb(PointValues hue, float hue_factor, PointValues saturation, PointValues value,
                     std::span<RgbF> out) {
  const std::size_t n = out.size();
  const auto readable = [n](PointValues in) { return in.is_uniform() || in.values.size() >= n; };
  if (!readable(hue) || !readable(saturation) || !readable(value)) {
    hsv_points(PointValuesReader{hue}, hue_factor, PointValuesReader{saturation}, PointValuesReader{value},
               out);
    return;
  }
  with_input(hue, [&](auto h) {
    with_input(saturation,
               [&](auto s) { with_input(value, [&](auto v) { hsv_points(h, hue_factor, s, v, out); }); });
  });
}

std::array<float, 3> from_polar(float r, float phase, float elevation) {
  const float theta = kTau * phase;
  const float phi = kTau * elevation;
  const float sin_phi = std::sin(phi);
  return {r * sin_phi * std::cos(theta), r * sin_phi * std::sin(theta), r * std::cos(phi)};
}

std::array<float, 3> to_polar(float x, float y, float z) {
  const float planar_sq = x * x + y * y;
  const float r = std::sqrt(planar_sq + z * z);
  return {r, to_turn(std::atan2(y, x)), to_turn(std::atan2(std::sqrt(planar_sq), z))};
}

void split_rgb(std::span<const RgbF> colours, std::span<float> r, std::span<float> g, std::span<float> b) {
  for (std::size_t i = 0; i < r.size(); ++i) {
    const RgbF c = colours.empty() ? RgbF{} : colours[i < colours.size() ? i : colours.size() - 1];
    r[i] = c.r;
    g[i] = c.g;
    b[i] = c.b;
  }
}

}  // namespace quorvexia::engine::graph
