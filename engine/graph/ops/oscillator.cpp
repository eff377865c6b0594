#include "engine/graph/ops/oscillator.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

using clip::WaveformType;

}  // namespace

float oscillator_wave(WaveformType waveform, float a, float w) {
  switch (waveform) {
    case WaveformType::Sine: {
      const float f = a - std::floor(a + 0.5f);
      const float y = (8.0f - 16.0f * std::fabs(f)) * f;
      return (0.225f * std::fabs(y) + 0.775f) * y;
    }
    case WaveformType::Triangle: {
      float t = std::fmod(a + 0.75f, 1.0f);
      if (t < 0.0f) t += 1.0f;
      return std::fabs(t - 0.5f) * 4.0f - 1.0f;
    }
    case WaveformType::Square: {
      float r = a - std::floor(a);
      if (a > 0.0f && r == 0.0f) r = 1.0f;
      return w > r ? 1.0f : -1.0f;
    }
    case WaveformType::Saw: {
      const float r = a - std::floor(a);
      if (a > 0.0f && r == 0.0f) return 1.0f;
      return 2.0f * r - 1.0f;
    }
  }
  return 0.0f;
}

float fast_log2(float u) {
  const std::uint32_t b = std::bit_cast<std::uint32_t>(u);
  const float m = std::bit_cast<float>((b & 0x7FFFFFu) | 0x3F000000u);
  const float y = static_cast<float>(b) * 1.1920928955078125e-7f;
  return y - 124.22551727294922f - 1.4980303049087524f * m - 1.7258800268173218f / (0.35208871960639954f + m);
}

float fast_exp2(float y) {
  const float z = y - std::floor(y);
  const float v =
      (y + 121.27405548095703f + 27.728023529052734f / (4.842525482177734f - z) - 1.4901291131973267f * z) *
      8388608.0f;
  return std::bit_cast<float>(saturating_cast<std::uint32_t>(v));
}

float fast_pow(float u, float q) { return fast_exp2(std::max(q * fast_log2(u), -126.0f)); }

float apply_exponent(WaveformType waveform, float s, float e) {
  if (waveform == WaveformType::Square || e == 0.0f) return s;
  const float k = 5.0f * e;
  const float q = k < 0.0f ? 1.0f / (1.0f - k) : 1.0f + k;
  if (waveform == WaveformType::Saw) {
    const float u = 0.5f * s + 0.5f;
    if (u <= 0.0f) return -1.0f;
    if (u == 1.0f) return 1.0f;
    return (fast_pow(u, q) - 0.5f) * 2.0f;
  }
  if (s == -1.0f) return -1.0f;
  if (s < 0.0f) return -fast_pow(-s, q);
  if (s == 0.0f) return 0.0f;
  if (s == 1.0f) return 1.0f;
  return fast_pow(s, q);
}

void eval_oscillator_samples_multi(WaveformType waveform, const OscillatorInputs& in, std::size_t n,
                                   std::optional<float> point_position, bool with_quadrature,
                                   std::vector<float>& out, std::vector<float>& quadrature,
                                   std::vector<float>& phase) {
  out.resize(n);
  phase.resize(n);
  if (with_quadrature) {
    quadrature.resize(n);
  } else {
    quadrature.clear();
  }
  for (std::size_t i = 0; i < n; ++i) {
    const float p = point_position_at(i, n, point_position);
    const float x = p * in.cycles.at(i);
    const float phi = wrap_unit(in.phase.at(i) + in.phase_offset.at(i));
    const float pw = std::clamp(in.pulse_width.at(i), 0.0f, 1.0f);
    const float exponent = in.exponent.at(i);
    const float level = in.level.at(i);
    const float a = x + phi;
    out[i] = apply_exponent(waveform, oscillator_wave(waveform, a, pw), exponent) * level;
    if (with_quadrature) {
      const float a90 = x + wrap_unit(phi + 0.25f);
      quadrature[i] = apply_exponent(waveform, oscillator_wave(waveform, a90, pw), exponent) * level;
    }
    float ph = std::fmod(a, 1.0f);
    if (ph < 0.0f) ph += 1.0f;
    phase[i] = ph;
  }
}

}  // namespace quorvexia::engine::graph
