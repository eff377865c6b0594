// The Oscillator node: a waveform sampled along the frame, with its 90°
// companion and its phase, plus the slope shaping of samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/clip/clip_enums.hpp"
#include "engine/graph/ops/point_values.hpp"

namespace quorvexia::engine::graph {

// The six inputs of an oscillator in input order.
struct OscillatorInputs {
  PointValues cycles;
  PointValues phase;
  PointValues phase_offset;
  PointValues level;
  PointValues exponent;
  PointValues pulse_width;
};

// Output ports of the Oscillator node.
enum class OscillatorPort : std::uint8_t { Out = 0, Quadrature = 1, Phase = 2 };

// The output a port index asks for: 0 `out`, 1 the 90° output, anything
// else `phase`.
constexpr OscillatorPort oscillator_port(std::size_t port) {
  if (port == 0) return OscillatorPort::Out;
  if (port == 1) return OscillatorPort::Quadrature;
  return OscillatorPort::Phase;
}

// Whether an evaluation must compute the 90° output: when a wire reads it,
// and also when that port itself is asked for although nothing is wired to
// it (a preview or a direct read), so the answer is always the 90° value.
constexpr bool oscillator_computes_quadrature(bool quadrature_wired, std::size_t requested_port) {
  return quadrature_wired || oscillator_port(requested_port) == OscillatorPort::Quadrature;
}

// Fills `out` and `phase` with `count` samples each, and `quadrature` with
// `count` samples when `with_quadrature` is set (else leaves it empty).
// `count` is the point count of the `cycles` input.
void eval_oscillator_samples_multi(clip::WaveformType waveform, const OscillatorInputs& in, std::size_t count,
                                   std::optional<float> point_position, bool with_quadrature,
                                   std::vector<float>& out, std::vector<float>& quadrature,
                                   std::vector<float>& phase);

// One raw waveform sample at position a (full turns), before shaping.
float oscillator_wave(clip::WaveformType waveform, float a, float pulse_width);

// Slope shaping of a sample in [-1, 1]; keeps -1, 0 and 1 exact.
float apply_exponent(clip::WaveformType waveform, float sample, float exponent);

// The fast base-2 logarithm and power used by the shaping (32-bit).
float fast_log2(float u);
float fast_exp2(float y);
float fast_pow(float u, float q);

}  // namespace quorvexia::engine::graph
