#include "engine/frame/color.hpp"
#include "engine/util/numeric.hpp"

#include <cmath>
#include <cstdint>

namespace quorvexia::engine {

namespace {

constexpr float kOneThird = 0.33333334f;
constexpr float kOneSixth = 1.0f / 6.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;
constexpr float kPi = 3.1415927f;
constexpr float kEpsilon = 1.1920929e-7f;

float hue_channel(float p, float q, float t) {
  if (t < 0.0f) t += 1.0f;
  if (t > 1.0f) t -= 1.0f;
  if (t < kOneSixth) return p + (q - p) * 6.0f * t;
  if (t < 0.5f) return q;
  if (t < kTwoThirds) return p + (q - p) * (kTwoThirds - t) * 6.0f;
  return p;
}

float bounce(float u) {
  constexpr float k = 7.5625f;
  if (u < 0.36363637f) return k * (u * u);
  if (u < 0.72727275f) {
    const float d = u - 0.54545456f;
    return k * (d * d) + 0.75f;
  }
  if (u < 0.90909094f) {
    const float d = u - 0.8181818f;
    return k * (d * d) + 0.9375f;
  }
  const float d = u - 0.95454544f;
  return k * (d * d) + 0.984375f;
}

}  // namespace

std::uint8_t quantise_channel(float c) { return color_channel_u8(c * 255.0f); }

Rgb8 hsl_to_rgb(float h, float s, float l) {
  if (std::fabs(s) < kEpsilon) {
    const std::uint8_t grey = quantise_channel(l);
    return Rgb8{grey, grey, grey};
  }
  const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
  const float p = 2.0f * l - q;
  const float k = h / 360.0f;
  return Rgb8{quantise_channel(hue_channel(p, q, k + kOneThird)), quantise_channel(hue_channel(p, q, k)),
              quantise_channel(hue_channel(p, q, k - kOneThird))};
}

Rgb8 hsv_to_rgb(float h, float s, float v) {
  const float x = h / 60.0f;
  const std::int32_t i = saturating_cast<std::int32_t>(std::floor(x));
  const float f = x - static_cast<float>(i);
  const float p = (1.0f - s) * v;
  const float q = (1.0f - s * f) * v;
  const float u = (1.0f - s * (1.0f - f)) * v;
  int sector = i % 6;
  if (sector < 0) sector += 6;
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  switch (sector) {
    case 0:
      r = v;
      g = u;
      b = p;
      break;
    case 1:
      r = q;
      g = v;
      b = p;
      break;
    case 2:
      r = p;
      g = v;
      b = u;
      break;
    case 3:
      r = p;
      g = q;
      b = v;
      break;
    case 4:
      r = u;
      g = p;
      b = v;
      break;
    default:
      r = v;
      g = p;
      b = q;
      break;
  }
  return Rgb8{quantise_channel(r), quantise_channel(g), quantise_channel(b)};
}

float apply_easing(CurveType kind, float t) {
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  switch (kind) {
    case CurveType::Linear:
      return t;
    case CurveType::SineIn:
      return 1.0f - std::cos(t * kPi / 2.0f);
    case CurveType::SineOut:
      return std::sin(t * kPi / 2.0f);
    case CurveType::SineInOut:
      return 0.5f - std::cos(t * kPi) * 0.5f;
    case CurveType::Hold:
      return t >= 0.995f ? 1.0f : 0.0f;
    case CurveType::ExponentialIn:
      return t <= 0.0f ? 0.0f : std::pow(2.0f, (t - 1.0f) * 10.0f);
    case CurveType::ExponentialOut:
      return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case CurveType::BounceIn:
      return 1.0f - bounce(1.0f - t);
    case CurveType::BounceOut:
      return bounce(t);
  }
  return t;
}

}  // namespace quorvexia::engine
