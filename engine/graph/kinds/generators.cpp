// Declarations of the signal generators: Oscillator (a waveform swept along
// the frame's points), Phasor (a ramp over time) and Noise.
#include "engine/graph/kinds/generators.hpp"

#include <array>

#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/eval/point_map.hpp"
#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/kinds/port_builders.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/graph/ops/noise.hpp"
#include "engine/graph/ops/oscillator.hpp"
#include "engine/graph/ops/phasor.hpp"

namespace quorvexia::engine::graph::kinds {
namespace {

using namespace ports;
using point_map::map1;
using point_map::point_values;

// ---- Oscillator ----

constexpr std::array kOscillatorIn{
    num("cycles", "Cycles", 1.0f, 0.0f, 32.0f, 0.1f, "Number of full waveform cycles across the frame."),
    num("phase", "Phase", 0.0f, 0.0f, 1.0f, 0.005f, "Shifts the waveform's start position."),
    with(
        num("phase_offset", "Phase Offset", 0.0f, 0.0f, 1.0f, 0.005f,
            "Shifts only this oscillator, by a fraction of a cycle added to Phase. Stays editable when Phase "
            "is wired, so oscillators sharing one Phasor keep their own offsets."),
        kTurns),
    num("level", "Level", 1.0f, 0.0f, 1.0f, 0.001f, "Output amplitude multiplier."),
    num("exponent", "Slope", 0.0f, -1.0f, 1.0f, 0.01f,
        "Reshapes the waveform curve: positive values sharpen peaks, negative values flatten them."),
    num("pulse_width", "Pulse Width", 0.5f, 0.0f, 1.0f, 0.001f,
        "Duty cycle of the square wave: how much of each cycle is high."),
};
constexpr std::array kOscillatorOut{out("out", "Out"), out("quadrature", "90°"), out("phase", "Phase")};
constexpr auto kOscillatorRows = config_then_inputs(ConfigField::OscillatorWaveform, kOscillatorIn);

struct OscillatorIn {
  static constexpr std::size_t cycles = input_index(kOscillatorIn, "cycles");
  static constexpr std::size_t phase = input_index(kOscillatorIn, "phase");
  static constexpr std::size_t phase_offset = input_index(kOscillatorIn, "phase_offset");
  static constexpr std::size_t level = input_index(kOscillatorIn, "level");
  static constexpr std::size_t exponent = input_index(kOscillatorIn, "exponent");
  static constexpr std::size_t pulse_width = input_index(kOscillatorIn, "pulse_width");
};

// All three outputs come from one pass and are cached together; the
// quadrature only when something reads it.
Scalar eval_oscillator(NodeEval& e, std::size_t port, std::size_t n) {
  using In = OscillatorIn;
  const Scalar cycles = e.scalar(In::cycles, n), phase = e.scalar(In::phase, n),
               offset = e.scalar(In::phase_offset, n), level = e.scalar(In::level, n),
               exponent = e.scalar(In::exponent, n), pulse = e.scalar(In::pulse_width, n);
  const OscillatorInputs inputs{point_values(cycles), point_values(phase),    point_values(offset),
                                point_values(level),  point_values(exponent), point_values(pulse)};
  const bool with_quadrature = oscillator_computes_quadrature(e.quadrature_needed(), port);
  std::vector<float> out = e.buffer(n);
  std::vector<float> quad = with_quadrature ? e.buffer(n) : std::vector<float>{};
  std::vector<float> ph = e.buffer(n);
  eval_oscillator_samples_multi(e.params<Oscillator>().waveform, inputs, n, e.sources().point_position,
                                with_quadrature, out, quad, ph);
  Scalar out_s = Scalar::varying(std::move(out));
  Scalar phase_s = Scalar::varying(std::move(ph));
  e.store(0, n, out_s);
  e.store(2, n, phase_s);
  if (with_quadrature) {
    Scalar quad_s = Scalar::varying(std::move(quad));
    e.store(1, n, quad_s);
    if (port == 1) return quad_s;
  }
  return port == 0 ? out_s : phase_s;
}

// ---- Phasor ----

constexpr std::array kPhasorIn{
    num("offset", "Offset", 0.0f, 0.0f, 1.0f, 0.005f,
        "Shifts the shared phase: everything wired to this Phasor moves together and keeps its relative "
        "offsets. Added to the ramp per point; with Wrap on the sum wraps back into 0–1."),
    with(num("speed_hz", "Speed", 0.0f, -20.0f, 20.0f, 0.01f,
             "Ramp speed in cycles per second, read once per frame and scaled by the global speed. Ignored "
             "while "
             "BPM Sync is on."),
         Hints{.suffix = "Hz"}),
    num("spread", "Spread", 0.0f, 0.0f, 1.0f, 0.005f,
        "Offsets the phase per laser, creating chase patterns across multiple outputs"),
};
constexpr std::array kPhasorRows{in_row("offset"), in_row("speed_hz"), in_row("spread"),
                                 cfg(ConfigField::PhasorWrap)};
constexpr std::array kPhasorExtra{ConfigField::PhasorBpmSync, ConfigField::PhasorSyncRate};
constexpr std::array<std::string_view, 1> kPhasorPointInputs{"offset"};

struct PhasorIn {
  static constexpr std::size_t offset = input_index(kPhasorIn, "offset");
  static constexpr std::size_t speed_hz = input_index(kPhasorIn, "speed_hz");
  static constexpr std::size_t spread = input_index(kPhasorIn, "spread");
};

Scalar eval_phasor(NodeEval& e, std::size_t, std::size_t n) {
  using In = PhasorIn;
  const Phasor& params = e.params<Phasor>();
  const EvalSources& s = e.sources();
  const Scalar offset = e.scalar(In::offset, n);
  const float speed = e.once(In::speed_hz);
  const float spread = e.once(In::spread);
  PhasorState& state =
      e.states().phasors.try_emplace(e.stable_id(), PhasorState::fresh(s.time_seconds)).first->second;
  const PhasorClock clock{s.time_seconds, s.beat_position, s.time_scale};
  const clip::SyncRate rate = params.bpm_sync_rate;
  const float d = phasor_spread_offset(s.laser_index, s.laser_count, spread);
  if (!params.unbounded) {
    const float ph = advance_phasor(params.bpm_sync, rate, clock, state, speed);
    return map1(e, offset, n, [&](float o) { return phasor_bounded_value(ph, o, d); });
  }
  const double acc =
      advance_unbounded_phasor(params.bpm_sync, rate, clock, state, speed) + static_cast<double>(d);
  if (!offset.is_varying())
    return Scalar::uniform_precise(phasor_unbounded_value(acc, *offset.as_double()), n);
  return map1(e, offset, n, [&](float o) { return phasor_unbounded_point(acc, o); });
}

// ---- Noise ----

constexpr std::array kNoiseIn{
    num("detail", "Detail", 0.5f, 0.0f, 1.0f, 0.001f,
        "Spatial frequency: higher values give finer, more detailed variation across the frame."),
    num("speed", "Speed", 0.5f, -1.0f, 1.0f, 0.001f, "How fast the noise changes over time."),
    num("level", "Level", 1.0f, 0.0f, 1.0f, 0.001f, "Output amplitude multiplier."),
    num("seed", "Seed", 0.0f, 0.0f, 99999.0f, 1.0f, "Different seeds produce different noise patterns."),
};
constexpr std::array kNoiseRows{in_row("detail"), in_row("speed"), in_row("level"),
                                cfg(ConfigField::NoiseSyncAcrossLasers), in_row("seed")};
constexpr std::array<std::string_view, 2> kNoisePointInputs{"detail", "level"};

struct NoiseIn {
  static constexpr std::size_t detail = input_index(kNoiseIn, "detail");
  static constexpr std::size_t speed = input_index(kNoiseIn, "speed");
  static constexpr std::size_t level = input_index(kNoiseIn, "level");
  static constexpr std::size_t seed = input_index(kNoiseIn, "seed");
};

Scalar eval_noise_node(NodeEval& e, std::size_t, std::size_t n) {
  using In = NoiseIn;
  const EvalSources& s = e.sources();
  const bool sync = e.params<Noise>().sync_across_lasers;
  const Scalar detail = e.scalar(In::detail, n);
  const float speed = e.once(In::speed);
  const Scalar level = e.scalar(In::level, n);
  const float seed = e.once(In::seed);
  NoiseState& state =
      e.states().noises.try_emplace(e.stable_id(), NoiseState::fresh(s.time_seconds)).first->second;
  const NoiseInputs inputs{point_values(detail), point_values(level), speed, seed};
  const NoiseContext ctx{s.time_seconds, s.time_scale, s.laser_index, s.point_position};
  std::vector<float> out = e.buffer(n);
  if (const auto one = eval_noise(inputs, n, sync, ctx, state, out)) {
    e.give_back(std::move(out));
    return Scalar::uniform(*one, n);
  }
  return Scalar::varying(std::move(out));
}

}  // namespace

constinit const KindInfo Oscillator::kInfo{
    .name = kName,
    .title = "Oscillator",
    .description = "Periodic waveform swept across the frame's points, not over time.",
    .schema = tables(kOscillatorIn, kOscillatorOut, kOscillatorRows),
    .input_rates = {InputRates::Mode::AllPoint},
    .output_rate = OutputRate::Point,
    .make = [] { return NodeKind(Oscillator{.waveform = clip::WaveformType::Sine}); },
    .evaluation = {.scalar = &eval_oscillator},
};

constinit const KindInfo Phasor::kInfo{
    .name = kName,
    .title = "Phasor",
    .description = "Ramp from 0 to 1 over time, or counting up forever with Wrap off.",
    .schema = tables(kPhasorIn, kOutScalar, kPhasorRows),
    .extra_settings = kPhasorExtra,
    .input_rates = {InputRates::Mode::Listed, kPhasorPointInputs},
    .output_rate = OutputRate::Inputs,
    // Wrap on: the ramp stays within 0..1.
    .make =
        [] {
          return NodeKind(
              Phasor{.bpm_sync = false, .bpm_sync_rate = clip::SyncRate::Bpm, .unbounded = false});
        },
    .evaluation = {.scalar = &eval_phasor},
};

constinit const KindInfo Noise::kInfo{
    .name = kName,
    .title = "Noise",
    .description = "Looping 3D noise signal.",
    .schema = tables(kNoiseIn, kOutScalar, kNoiseRows),
    .input_rates = {InputRates::Mode::Listed, kNoisePointInputs},
    .output_rate = OutputRate::Point,
    .make = [] { return NodeKind(Noise{.sync_across_lasers = false}); },
    .evaluation = {.scalar = &eval_noise_node},
};

}  // namespace quorvexia::engine::graph::kinds
