#include "engine/graph/ops/oscillator.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/graph/ops/vector_math.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

using clip::WaveformType;

// The raw waveforms, one function each so that a sampling loop runs one
// waveform without a switch per point.
template <WaveformType W>
inline float wave(float a, float w) {
  if constexpr (W == WaveformType::Sine) {
    const float f = a - floor_exact(a + 0.5f);
    const float y = (8.0f - 16.0f * std::fabs(f)) * f;
    return (0.225f * std::fabs(y) + 0.775f) * y;
  } else if constexpr (W == WaveformType::Triangle) {
    const float r = fmod_unit(a + 0.75f);
    const float t = select_bits(r < 0.0f, r + 1.0f, r);
    return std::fabs(t - 0.5f) * 4.0f - 1.0f;
  } else if constexpr (W == WaveformType::Square) {
    const float r0 = a - floor_exact(a);
    const float r = select_bits(a > 0.0f && r0 == 0.0f, 1.0f, r0);
    return select_bits(w > r, 1.0f, -1.0f);
  } else if constexpr (W == WaveformType::Saw) {
    const float r = a - floor_exact(a);
    return select_bits(a > 0.0f && r == 0.0f, 1.0f, 2.0f * r - 1.0f);
  } else {
    return 0.0f;  // not a waveform
  }
}

template <WaveformType W>
void sample_wave(const OscillatorInputs& in, std::size_t n, std::optional<float> point_position,
                 bool with_quadrature, float* out, float* quadrature, float* phase) {
  // Shaping leaves a sample unchanged for the square wave and exponent 0.
  const bool shaped = W != WaveformType::Square && !(in.exponent.is_uniform() && in.exponent.first() == 0.0f);
  const auto shape = [&](float sample, float exponent) {
    return shaped ? apply_exponent(W, sample, exponent) : sample;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const float p = point_position_at(i, n, point_position);
    const float x = p * in.cycles.at(i);
    const float phi = wrap_unit(in.phase.at(i) + in.phase_offset.at(i));
    const float pw = std::clamp(in.pulse_width.at(i), 0.0f, 1.0f);
    const float exponent = in.exponent.at(i);
    const float level = in.level.at(i);
    const float a = x + phi;
    out[i] = shape(wave<W>(a, pw), exponent) * level;
    if (with_quadrature) {
      const float a90 = x + wrap_unit(phi + 0.25f);
      quadrature[i] = shape(wave<W>(a90, pw), exponent) * level;
    }
    const float ph = fmod_unit(a);
    phase[i] = select_bits(ph < 0.0f, ph + 1.0f, ph);
  }
}

// The common case: every input but the cycles is one value for the whole
// frame and the position runs along the points. The loop then reads one
// array at most, takes no branch per point and calls nothing, so it is the
// same arithmetic as sample_wave with the uniform parts computed once.
struct OscillatorUniforms {
  float phi = 0.0f;    // phase plus offset, wrapped
  float phi90 = 0.0f;  // the same a quarter turn on
  float pulse_width = 0.0f;
  float exponent = 0.0f;
  float level = 0.0f;
  bool shaped = false;
};

template <WaveformType W, bool Quadrature, bool Shaped, class Cycles>
void sample_wave_uniform(const OscillatorUniforms& u, Cycles cycles, std::size_t n, float* out,
                         float* quadrature, float* phase) {
  const float denom = static_cast<float>(n > 1 ? n - 1 : 1);
  // Unshaped, the loop calls nothing and the compiler vectorises it.
  const auto shape = [&](float sample) {
    if constexpr (Shaped && W != WaveformType::Square) {
      return apply_exponent(W, sample, u.exponent);
    } else {
      return sample;
    }
  };
  // Point counts stay below 2^31, so the index converts exactly through 32
  // bits, which the vector units can do.
#pragma omp simd
  for (std::size_t i = 0; i < n; ++i) {
    const float p = static_cast<float>(static_cast<std::int32_t>(i)) / denom;
    const float x = p * cycles[i];
    const float a = x + u.phi;
    out[i] = shape(wave<W>(a, u.pulse_width)) * u.level;
    if constexpr (Quadrature) quadrature[i] = shape(wave<W>(x + u.phi90, u.pulse_width)) * u.level;
    const float ph = fmod_unit(a);
    phase[i] = select_bits(ph < 0.0f, ph + 1.0f, ph);
  }
}

template <WaveformType W>
void sample_oscillator(const OscillatorInputs& in, std::size_t n, std::optional<float> point_position,
                       bool with_quadrature, float* out, float* quadrature, float* phase) {
  const bool uniform_rest = in.phase.is_uniform() && in.phase_offset.is_uniform() && in.level.is_uniform() &&
                            in.exponent.is_uniform() && in.pulse_width.is_uniform();
  const bool cycles_readable = in.cycles.is_uniform() || in.cycles.values.size() >= n;
  if (point_position || !uniform_rest || !cycles_readable ||
      n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    sample_wave<W>(in, n, point_position, with_quadrature, out, quadrature, phase);
    return;
  }
  OscillatorUniforms u;
  u.phi = wrap_unit(in.phase.first() + in.phase_offset.first());
  u.phi90 = wrap_unit(u.phi + 0.25f);
  u.pulse_width = std::clamp(in.pulse_width.first(), 0.0f, 1.0f);
  u.exponent = in.exponent.first();
  u.level = in.level.first();
  u.shaped = u.exponent != 0.0f;
  const auto run = [&](auto cycles) {
    if (u.shaped && W != WaveformType::Square) {
      if (with_quadrature) {
        sample_wave_uniform<W, true, true>(u, cycles, n, out, quadrature, phase);
      } else {
        sample_wave_uniform<W, false, true>(u, cycles, n, out, quadrature, phase);
      }
    } else if (with_quadrature) {
      sample_wave_uniform<W, true, false>(u, cycles, n, out, quadrature, phase);
    } else {
      sample_wave_uniform<W, false, false>(u, cycles, n, out, quadrature, phase);
    }
  };
  if (in.cycles.is_uniform()) {
    run(RepeatedValue{in.cycles.first()});
  } else {
    run(ValueArray{in.cycles.values.data()});
  }
}

}  // namespace

float oscillator_wave(WaveformType waveform, float a, float w) {
  switch (waveform) {
    case WaveformType::Sine:
      return wave<WaveformType::Sine>(a, w);
    case WaveformType::Triangle:
      return wave<WaveformType::Triangle>(a, w);
    case WaveformType::Square:
      return wave<WaveformType::Square>(a, w);
    case WaveformType::Saw:
      return wave<WaveformType::Saw>(a, w);
  }
  return wave<static_cast<WaveformType>(0xFF)>(a, w);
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
  float* q = with_quadrature ? quadrature.data() : nullptr;
  switch (waveform) {
    case WaveformType::Sine:
      return sample_oscillator<WaveformType::Sine>(in, n, point_position, with_quadrature, out.data(), q,
                                                   phase.data());
    case WaveformType::Triangle:
      return sample_oscillator<WaveformType::Triangle>(in, n, point_position, with_quadrature, out.data(), q,
                                                       phase.data());
    case WaveformType::Square:
      return sample_oscillator<WaveformType::Square>(in, n, point_position, with_quadrature, out.data(), q,
                                                     phase.data());
    case WaveformType::Saw:
      return sample_oscillator<WaveformType::Saw>(in, n, point_position, with_quadrature, out.data(), q,
                                                  phase.data());
  }
  // A value outside the enumeration samples as silence, like oscillator_wave.
  constexpr auto kNoWave = static_cast<WaveformType>(0xFF);
  sample_oscillator<kNoWave>(in, n, point_position, with_quadrature, out.data(), q, phase.data());
}

}  // namespace quorvexia::engine::graph
