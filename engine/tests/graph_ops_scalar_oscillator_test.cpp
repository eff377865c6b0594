#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <vector>

#include "engine/graph/ops/noise.hpp"
#include "engine/graph/ops/oscillator.hpp"
#include "engine/graph/ops/phasor.hpp"
#include "engine/graph/ops/vector_math.hpp"

namespace quorvexia::engine::graph {
namespace graph_ops_scalar_oscillator_test {

using clip::WaveformType;

// Oscillator inputs with uniform values; the floats live in the fixture.
struct Osc {
  float cycles = 1.0f, phase = 0.0f, phase_offset = 0.0f, level = 1.0f, exponent = 0.0f, pulse_width = 0.5f;
  OscillatorInputs inputs() const {
    return OscillatorInputs{{{&cycles, 1}}, {{&phase, 1}},    {{&phase_offset, 1}},
                            {{&level, 1}},  {{&exponent, 1}}, {{&pulse_width, 1}}};
  }
};

struct Samples {
  std::vector<float> out, quadrature, phase;
};

Samples run(WaveformType wf, const OscillatorInputs& in, std::size_t n, bool quad,
            std::optional<float> pos = std::nullopt) {
  Samples s;
  eval_oscillator_samples_multi(wf, in, n, pos, quad, s.out, s.quadrature, s.phase);
  return s;
}

TEST(GraphOpsScalarOscillator, SineIsExactAtQuarterTurns) {
  const struct {
    float a, expected;
  } cases[] = {{0.0f, 0.0f}, {0.25f, 1.0f},   {0.5f, 0.0f}, {0.75f, -1.0f},
               {1.0f, 0.0f}, {-0.25f, -1.0f}, {3.25f, 1.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(oscillator_wave(WaveformType::Sine, c.a, 0.5f), c.expected) << "a = " << c.a;
  }
  // Between the quarter turns it stays close to the true sine.
  for (float a = -1.0f; a <= 1.0f; a += 1.0f / 64.0f) {
    EXPECT_NEAR(oscillator_wave(WaveformType::Sine, a, 0.5f), std::sin(2.0 * std::numbers::pi * a), 2e-3)
        << "a = " << a;
  }
}

TEST(GraphOpsScalarOscillator, WaveformsOverFivePoints) {
  const struct {
    WaveformType wf;
    std::vector<float> expected;
  } cases[] = {
      {WaveformType::Sine, {0.0f, 1.0f, 0.0f, -1.0f, 0.0f}},
      {WaveformType::Triangle, {0.0f, 1.0f, 0.0f, -1.0f, 0.0f}},
      {WaveformType::Square, {1.0f, 1.0f, -1.0f, -1.0f, -1.0f}},
      {WaveformType::Saw, {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}},
  };
  Osc osc;
  for (const auto& c : cases) {
    const Samples s = run(c.wf, osc.inputs(), 5, false);
    EXPECT_EQ(s.out, c.expected) << name(c.wf);
    EXPECT_TRUE(s.quadrature.empty());
    EXPECT_EQ(s.phase, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 0.0f})) << name(c.wf);
  }
}

TEST(GraphOpsScalarOscillator, InputsShapeTheSamples) {
  Osc osc;
  osc.level = 0.5f;
  osc.phase = 0.75f;
  osc.phase_offset = 0.5f;  // phase 1.25 wraps to 0.25
  Samples s = run(WaveformType::Sine, osc.inputs(), 3, false);
  EXPECT_EQ(s.out, (std::vector<float>{0.5f, -0.5f, 0.5f}));
  EXPECT_EQ(s.phase, (std::vector<float>{0.25f, 0.75f, 0.25f}));

  // Per-point cycles: each point uses its own value.
  const std::vector<float> cycles = {0.0f, 0.5f, 0.75f};
  Osc plain;
  OscillatorInputs in = plain.inputs();
  in.cycles = PointValues{cycles};
  s = run(WaveformType::Saw, in, 3, false);
  EXPECT_EQ(s.out, (std::vector<float>{-1.0f, -0.5f, 0.5f}));

  // A point position override puts every point at the same place.
  s = run(WaveformType::Sine, plain.inputs(), 4, false, 0.25f);
  EXPECT_EQ(s.out, (std::vector<float>(4, 1.0f)));

  // A NaN pulse width gives a low square; pulse widths are limited to [0, 1].
  Osc sq;
  sq.pulse_width = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(run(WaveformType::Square, sq.inputs(), 2, false).out, (std::vector<float>{-1.0f, -1.0f}));
  sq.pulse_width = 7.0f;
  EXPECT_EQ(run(WaveformType::Square, sq.inputs(), 2, false).out, (std::vector<float>{1.0f, -1.0f}));

  // Buffers are resized to the count, stale contents dropped.
  Samples reused;
  reused.quadrature = {9.0f, 9.0f};
  eval_oscillator_samples_multi(WaveformType::Sine, plain.inputs(), 0, std::nullopt, false, reused.out,
                                reused.quadrature, reused.phase);
  EXPECT_TRUE(reused.out.empty());
  EXPECT_TRUE(reused.quadrature.empty());
}

TEST(GraphOpsScalarOscillator, QuadratureIsAQuarterTurnAhead) {
  Osc osc;
  const Samples s = run(WaveformType::Sine, osc.inputs(), 5, true);
  EXPECT_EQ(s.quadrature, (std::vector<float>{1.0f, 0.0f, -1.0f, 0.0f, 1.0f}));
  // Smoothly a cosine between the quarter turns.
  const Samples fine = run(WaveformType::Sine, osc.inputs(), 33, true);
  for (std::size_t i = 0; i < 33; ++i) {
    EXPECT_NEAR(fine.quadrature[i], std::cos(2.0 * std::numbers::pi * i / 32.0), 2e-3) << i;
  }
}

TEST(GraphOpsScalarOscillator, QuadraturePortAskedWithoutWireIsComputed) {
  // The 90° port asked for directly (nothing wired to it) still computes the
  // 90° output rather than answering with the phase.
  const struct {
    bool wired;
    std::size_t port;
    bool computes;
  } cases[] = {{false, 0, false}, {false, 1, true}, {false, 2, false},
               {false, 7, false}, {true, 0, true},  {true, 2, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(oscillator_computes_quadrature(c.wired, c.port), c.computes) << c.wired << " " << c.port;
  }
  EXPECT_EQ(oscillator_port(1), OscillatorPort::Quadrature);
  EXPECT_EQ(oscillator_port(5), OscillatorPort::Phase);

  Osc osc;
  osc.phase = 0.125f;
  const Samples s = run(WaveformType::Triangle, osc.inputs(), 3, oscillator_computes_quadrature(false, 1));
  ASSERT_EQ(s.quadrature.size(), 3u);
  EXPECT_NE(s.quadrature, s.phase);
  // Triangle a quarter turn ahead of phase 0.125 is at 0.375: 0.5.
  EXPECT_FLOAT_EQ(s.quadrature[0], 0.5f);
}

TEST(GraphOpsScalarOscillator, ExponentShapesAndKeepsFixedPoints) {
  // Slope 1 is the sixth power: a sine sample 0.5 becomes about 1/64.
  EXPECT_NEAR(apply_exponent(WaveformType::Sine, 0.5f, 1.0f), 0.015625f, 5e-4f);
  EXPECT_NEAR(apply_exponent(WaveformType::Sine, -0.5f, 1.0f), -0.015625f, 5e-4f);
  // Slope -1 is the sixth root.
  EXPECT_NEAR(apply_exponent(WaveformType::Triangle, 0.5f, -1.0f), std::pow(0.5, 1.0 / 6.0), 2e-3);
  // Saw shapes the 0..1 ramp: 0 maps to 0.5^q scaled around the middle.
  EXPECT_NEAR(apply_exponent(WaveformType::Saw, 0.0f, 0.2f), (std::pow(0.5, 2.0) - 0.5) * 2.0, 2e-3);

  for (WaveformType wf : {WaveformType::Sine, WaveformType::Triangle, WaveformType::Saw}) {
    for (float e : {-1.0f, -0.3f, 0.4f, 1.0f}) {
      EXPECT_EQ(apply_exponent(wf, 1.0f, e), 1.0f);
      EXPECT_EQ(apply_exponent(wf, -1.0f, e), -1.0f);
      if (wf != WaveformType::Saw) {
        EXPECT_EQ(apply_exponent(wf, 0.0f, e), 0.0f);
      }
    }
    EXPECT_EQ(apply_exponent(wf, 0.3f, 0.0f), 0.3f);
  }
  EXPECT_EQ(apply_exponent(WaveformType::Square, 0.3f, 1.0f), 0.3f);

  // The fast power stays within a small relative error over the working range.
  for (float u = 0.01f; u < 1.0f; u += 0.037f) {
    for (float q : {1.0f / 6.0f, 0.5f, 2.0f, 6.0f}) {
      const double exact = std::pow(static_cast<double>(u), static_cast<double>(q));
      EXPECT_NEAR(fast_pow(u, q), exact, exact * 2e-3 + 1e-6) << u << "^" << q;
    }
  }
}

// Inputs that hold one value for the whole frame take a loop of their own;
// it must give the very bits of the loop that reads every input per point,
// which the same values repeated per point go through.
TEST(GraphOpsScalarOscillator, UniformInputsGiveTheBitsOfPerPointInputs) {
  constexpr std::size_t n = 97;
  const auto bits_equal = [](const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](float x, float y) {
             return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
           });
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Osc settings[] = {{},
                          {3.7f, 0.9f, 0.35f, 0.8f, 0.0f, 0.3f},
                          {-2.0f, -0.6f, 1.75f, -1.0f, 0.45f, 1.4f},
                          {0.5f, 0.25f, 0.0f, 1.0f, -0.7f, -0.2f},
                          {1.0f, 0.0f, -0.0f, 0.5f, -0.0f, 0.5f},
                          {1.0f, nan, 0.0f, 1.0f, 1.0f, 0.5f},
                          {1.0e7f, 0.1f, 0.0f, 1.0f, 0.2f, 0.5f}};
  for (WaveformType wf :
       {WaveformType::Sine, WaveformType::Triangle, WaveformType::Square, WaveformType::Saw}) {
    for (const Osc& o : settings) {
      // The cycles ramp per point in the varying runs, to cover the loop's
      // one per-point input.
      std::vector<float> ramp(n);
      for (std::size_t i = 0; i < n; ++i) ramp[i] = o.cycles * (1.0f + 0.01f * static_cast<float>(i));
      const std::vector<float> phase(n, o.phase), offset(n, o.phase_offset), level(n, o.level),
          exponent(n, o.exponent), width(n, o.pulse_width), cycles(n, o.cycles);
      for (bool ramped : {false, true}) {
        OscillatorInputs uniform = o.inputs();
        if (ramped) uniform.cycles = PointValues(ramp);
        const OscillatorInputs varying{ramped ? PointValues(ramp) : PointValues(cycles),
                                       PointValues(phase),
                                       PointValues(offset),
                                       PointValues(level),
                                       PointValues(exponent),
                                       PointValues(width)};
        for (bool quad : {false, true}) {
          const Samples a = run(wf, uniform, n, quad), b = run(wf, varying, n, quad);
          EXPECT_TRUE(bits_equal(a.out, b.out)) << static_cast<int>(wf) << " cycles " << o.cycles;
          EXPECT_TRUE(bits_equal(a.quadrature, b.quadrature))
              << static_cast<int>(wf) << " cycles " << o.cycles;
          EXPECT_TRUE(bits_equal(a.phase, b.phase)) << static_cast<int>(wf) << " cycles " << o.cycles;
        }
      }
    }
  }
}

// ---- Phasor ----

TEST(GraphOpsScalarPhasor, AdvancesWithTheClockAndNeverBackwards) {
  PhasorState st = PhasorState::fresh(5.0);
  PhasorClock clock{5.0, 0.0, 1.0f};
  EXPECT_EQ(advance_phasor(false, clip::SyncRate::Bpm, clock, st, 1.0f),
            0.0f);  // first advance: no elapsed time
  clock.time_seconds = 5.25;
  EXPECT_FLOAT_EQ(advance_phasor(false, clip::SyncRate::Bpm, clock, st, 1.0f), 0.25f);
  // Same tick again adds nothing.
  EXPECT_FLOAT_EQ(advance_phasor(false, clip::SyncRate::Bpm, clock, st, 1.0f), 0.25f);
  // The clock steps back: the phase stays.
  clock.time_seconds = 4.0;
  EXPECT_FLOAT_EQ(advance_phasor(false, clip::SyncRate::Bpm, clock, st, 1.0f), 0.25f);
  // From the new clock on it runs again; time scale 2 doubles the speed.
  clock.time_seconds = 4.5;
  clock.time_scale = 2.0f;
  EXPECT_FLOAT_EQ(advance_phasor(false, clip::SyncRate::Bpm, clock, st, 1.0f), 0.25f);  // 0.25 + 1.0 wraps
  // A negative speed runs backwards and wraps into [0, 1).
  clock.time_seconds = 4.75;
  clock.time_scale = 1.0f;
  EXPECT_FLOAT_EQ(advance_phasor(false, clip::SyncRate::Bpm, clock, st, -2.0f), 0.75f);
  // A pending reset starts from 0.
  st.reset_pending = true;
  clock.time_seconds = 4.85;
  EXPECT_NEAR(advance_phasor(false, clip::SyncRate::Bpm, clock, st, 1.0f), 0.1f, 1e-6f);
  EXPECT_FALSE(st.reset_pending);
}

TEST(GraphOpsScalarPhasor, BeatSyncFollowsTheBeatPosition) {
  const struct {
    clip::SyncRate rate;
    double beat;
    float expected;
  } cases[] = {
      {clip::SyncRate::Bpm2x, 3.75, 0.75f},   // one cycle per beat
      {clip::SyncRate::Bpm, 3.0, 0.5f},       // half a cycle per beat
      {clip::SyncRate::BpmDiv2, 3.0, 0.75f},  // one cycle per four beats
      {clip::SyncRate::Bpm8x, 0.1, 0.4f},     // four cycles per beat
      {clip::SyncRate::Bpm2x, -0.25, 0.75f},  // before the start
  };
  for (const auto& c : cases) {
    PhasorState st = PhasorState::fresh(0.0);
    EXPECT_NEAR(advance_phasor(true, c.rate, PhasorClock{1.0, c.beat, 1.0f}, st, 99.0f), c.expected, 1e-6f)
        << name(c.rate) << " " << c.beat;
  }
}

TEST(GraphOpsScalarPhasor, SpreadOffsetsLasers) {
  EXPECT_EQ(phasor_spread_offset(1, 4, 1.0f), 0.25f);
  EXPECT_EQ(phasor_spread_offset(0, 4, 1.0f), 0.0f);
  EXPECT_EQ(phasor_spread_offset(0, 1, 1.0f), 0.0f);
  EXPECT_EQ(phasor_spread_offset(3, 1, 1.0f), 0.0f);  // a single laser has no spread
  const float ph = 0.9f;
  const float l0 = phasor_bounded_value(ph, 0.0f, phasor_spread_offset(0, 4, 1.0f));
  const float l1 = phasor_bounded_value(ph, 0.0f, phasor_spread_offset(1, 4, 1.0f));
  EXPECT_NEAR(std::fmod(l1 - l0 + 1.0f, 1.0f), 0.25f, 1e-6f);
  EXPECT_NEAR(phasor_bounded_value(0.1f, -0.3f, 0.0f), 0.8f, 1e-6f);
}

TEST(GraphOpsScalarPhasor, UnboundedAccumulatesAndSharesTheWrappedPhase) {
  PhasorState st = PhasorState::fresh(0.0);
  PhasorClock clock{0.0, 0.0, 1.0f};
  EXPECT_EQ(advance_unbounded_phasor(false, clip::SyncRate::Bpm, clock, st, 1.0f), 0.0);
  clock.time_seconds = 10.5;
  EXPECT_EQ(advance_unbounded_phasor(false, clip::SyncRate::Bpm, clock, st, 1.0f), 10.5);
  EXPECT_EQ(st.wrapped, 0.5f);
  EXPECT_EQ(phasor_unbounded_value(10.5, 0.25), 10.75);
  // Switching to bounded mode continues from the wrapped phase.
  clock.time_seconds = 10.75;
  EXPECT_FLOAT_EQ(advance_phasor(false, clip::SyncRate::Bpm, clock, st, 1.0f), 0.75f);
  EXPECT_FALSE(st.accumulated.has_value());
  // And back: unbounded continues from the wrapped phase.
  clock.time_seconds = 11.0;
  EXPECT_DOUBLE_EQ(advance_unbounded_phasor(false, clip::SyncRate::Bpm, clock, st, 1.0f), 1.0);
  // A reset clears the accumulated phase.
  st.reset_pending = true;
  clock.time_seconds = 11.5;
  EXPECT_DOUBLE_EQ(advance_unbounded_phasor(false, clip::SyncRate::Bpm, clock, st, 1.0f), 0.5);
  // Precision: after a day at 1 Hz the fraction is still exact to the tick.
  PhasorState day = PhasorState::fresh(0.0);
  PhasorClock c2{0.0, 0.0, 1.0f};
  for (int i = 1; i <= 1000; ++i) {
    c2.time_seconds = 86400.0 + i / 1000.0;
    advance_unbounded_phasor(false, clip::SyncRate::Bpm, c2, day, 1.0f);
  }
  EXPECT_NEAR(*day.accumulated, 86401.0, 1e-6);
}

// ---- Noise ----

TEST(GraphOpsScalarNoise, TablesAreTheReferenceOnes) {
  EXPECT_EQ((std::vector<int>(PERM.begin(), PERM.begin() + 8)),
            (std::vector<int>{151, 160, 137, 91, 90, 15, 131, 13}));
  std::vector<int> sorted(PERM.begin(), PERM.begin() + 256);
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> expected(256);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(sorted, expected);
  EXPECT_TRUE(std::equal(PERM.begin(), PERM.begin() + 256, PERM.begin() + 256));
  EXPECT_EQ(PERM[255], 180);
  EXPECT_EQ(GRAD[0], (std::array<float, 3>{1, 1, 0}));
  EXPECT_EQ(GRAD[11], (std::array<float, 3>{0, -1, -1}));
}

TEST(GraphOpsScalarNoise, PerlinIsZeroOnTheLatticeAndSmoothBetween) {
  for (float x : {-3.0f, 0.0f, 1.0f, 17.0f, 255.0f, 256.0f, 999.0f}) {
    for (float z : {-1.0f, 0.0f, 42.0f}) {
      EXPECT_EQ(perlin3d(x, 2.0f, z), 0.0f) << x << " " << z;
    }
  }
  float lo = 0.0f, hi = 0.0f;
  float prev = perlin3d(0.0f, 0.5f, 0.3f);
  for (int i = 1; i <= 2000; ++i) {
    const float v = perlin3d(i * 0.01f, 0.5f, 0.3f);
    EXPECT_LT(std::fabs(v - prev), 0.05f) << i;  // continuous
    prev = v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, -1.1f);
  EXPECT_LE(hi, 1.1f);
  EXPECT_LT(lo, -0.2f);
  EXPECT_GT(hi, 0.2f);
  // The lattice repeats every 256 cells.
  EXPECT_EQ(perlin3d(3.25f, 7.5f, 0.125f), perlin3d(3.25f + 256.0f, 7.5f - 256.0f, 0.125f + 512.0f));
  // NaN coordinates read cell 0 and pass through the arithmetic.
  EXPECT_TRUE(std::isnan(perlin3d(std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f)));
}

TEST(GraphOpsScalarNoise, SeedsAndOffsets) {
  const struct {
    float seed;
    std::uint32_t laser;
    bool sync;
    std::uint32_t expected;
  } cases[] = {{3.0f, 2, false, 5},
               {3.0f, 2, true, 3},
               {3.9f, 0, false, 3},
               {-4.0f, 1, false, 1},
               {std::numeric_limits<float>::quiet_NaN(), 0, true, 0},
               {5e9f, 1, false, 0}};  // saturates at the top, then wraps by the laser
  for (const auto& c : cases) {
    EXPECT_EQ(noise_seed(c.seed, c.laser, c.sync), c.expected) << c.seed;
  }
  for (std::uint32_t s : {0u, 1u, 5u, 0xFFFFFFFFu}) {
    const NoiseOffsets o = seed_offset_3d(s);
    for (float v : {o.x, o.y, o.z}) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 1000.0f);
    }
  }
  const NoiseOffsets a = seed_offset_3d(3), b = seed_offset_3d(4);
  EXPECT_NE(a.x, b.x);
  EXPECT_EQ(a.y, seed_offset_3d(2).z);  // offsets of s + 1 and (s - 1) + 2 share the hash
  EXPECT_EQ(noise_shape(-0.5f), -6.25f);
}

TEST(GraphOpsScalarNoise, NodeEvaluation) {
  NoiseState st = NoiseState::fresh(0.0);
  std::vector<float> out;
  const float zero = 0.0f, half = 0.5f, level = 2.0f;
  NoiseInputs in{{{&zero, 1}}, {{&level, 1}}, 0.5f, 3.0f};
  NoiseContext ctx{0.0, 1.0f, 2, std::nullopt};

  // Detail 0: one value for every point; seed 3 on laser 2 uses seed 5.
  std::optional<float> v = eval_noise(in, 8, false, ctx, st, out);
  ASSERT_TRUE(v.has_value());
  const NoiseOffsets o5 = seed_offset_3d(5);
  EXPECT_EQ(*v, perlin3d(o5.x, o5.y, noise_z_coordinate(0.0, o5.z)) * 2.0f);

  // Time moves the value along the third axis: 1 s at speed 0.5 is 6.25.
  ctx.time_seconds = 1.0;
  v = eval_noise(in, 8, false, ctx, st, out);
  EXPECT_DOUBLE_EQ(st.z, 6.25);
  EXPECT_EQ(*v, perlin3d(o5.x, o5.y, noise_z_coordinate(6.25, o5.z)) * 2.0f);
  // A clock that goes back adds nothing.
  ctx.time_seconds = 0.5;
  eval_noise(in, 8, false, ctx, st, out);
  EXPECT_DOUBLE_EQ(st.z, 6.25);

  // Detail > 0: per point, walking once around a circle so the ends meet.
  in.detail = PointValues{{&half, 1}};
  v = eval_noise(in, 9, true, ctx, st, out);
  EXPECT_FALSE(v.has_value());
  ASSERT_EQ(out.size(), 9u);
  EXPECT_NEAR(out.front(), out.back(), 1e-4f);
  EXPECT_NE(out[0], out[4]);
  // Per-point level without detail gives a varying result too.
  const std::vector<float> levels = {0.0f, 1.0f, -1.0f};
  NoiseInputs per{{{&zero, 1}}, PointValues{levels}, 0.0f, 0.0f};
  v = eval_noise(per, 3, true, ctx, st, out);
  EXPECT_FALSE(v.has_value());
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[2], -out[1]);
}

TEST(GraphOpsScalarNoise, UniformDetailAndLevelGiveTheBitsOfPerPointOnes) {
  // The uniform case runs a loop of its own (vectorised); the same values
  // given per point take the general loop. Huge details put the circle far
  // outside the 32-bit lattice range, where the cell saturates.
  constexpr std::size_t n = 61;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float detail, level, seed;
  } cases[] = {{0.5f, 1.0f, 3.0f},    {1.3f, -2.0f, 0.0f}, {-0.8f, 0.5f, 9.0f}, {40.0f, 1.0f, 1.0f},
               {-400.0f, 1.0f, 2.0f}, {1e6f, 1.0f, 4.0f},  {nan, 1.0f, 5.0f},   {0.7f, nan, 6.0f}};
  for (const auto& c : cases) {
    const std::vector<float> details(n, c.detail), levels(n, c.level);
    const NoiseInputs uniform{{{&c.detail, 1}}, {{&c.level, 1}}, 0.3f, c.seed};
    const NoiseInputs per_point{PointValues(details), PointValues(levels), 0.3f, c.seed};
    NoiseState su = NoiseState::fresh(0.0), sp = NoiseState::fresh(0.0);
    std::vector<float> a, b;
    for (double t : {0.0, 0.7, 12.25}) {
      const NoiseContext ctx{t, 1.0f, 1, std::nullopt};
      ASSERT_FALSE(eval_noise(uniform, n, false, ctx, su, a).has_value());
      ASSERT_FALSE(eval_noise(per_point, n, false, ctx, sp, b).has_value());
      ASSERT_EQ(a.size(), n);
      ASSERT_EQ(b.size(), n);
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a[i]), std::bit_cast<std::uint32_t>(b[i]))
            << "detail " << c.detail << " point " << i << " t " << t;
      }
    }
  }
}

TEST(GraphOpsScalarNoise, CoordinatesBeyondThirtyTwoBitsSaturateToTheEdgeCells) {
  // Past 2^31 a coordinate is an integer and converts to the largest (or
  // smallest) 32-bit integer, which is cell 255 (or 0); its fraction is 0.
  const struct {
    float x, same_as;
  } cases[] = {
      {4294967296.0f, 255.0f}, {1e30f, 255.0f},          {std::numeric_limits<float>::infinity(), 255.0f},
      {-4294967296.0f, 0.0f},  {-2147483648.0f, 0.0f},   {-std::numeric_limits<float>::infinity(), 0.0f},
      {2147483520.0f, 128.0f}, {-2147483520.0f, 128.0f}, {8388609.0f, 1.0f}};
  for (const auto& c : cases) {
    for (const auto& [y, z] : {std::pair{0.25f, 0.5f}, std::pair{7.75f, 3.125f}}) {
      const float a = perlin3d(c.x, y, z), b = perlin3d(c.same_as, y, z);
      if (std::isinf(c.x)) {
        EXPECT_TRUE(std::isnan(a)) << c.x;  // inf - inf in the fraction
      } else {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b)) << c.x << " " << y;
      }
    }
  }
}

TEST(GraphOpsVectorMath, FloorExactIsFloorBitForBit) {
  const auto check = [](float x) {
    ASSERT_EQ(std::bit_cast<std::uint32_t>(floor_exact(x)), std::bit_cast<std::uint32_t>(std::floor(x)))
        << std::hexfloat << x;
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (float x : {0.0f,
                  -0.0f,
                  0.5f,
                  -0.5f,
                  1.0f,
                  -1.0f,
                  1e-45f,
                  -1e-45f,
                  0.99999994f,
                  -0.99999994f,
                  2.5f,
                  -2.5f,
                  8388607.5f,
                  -8388607.5f,
                  8388608.0f,
                  -8388608.0f,
                  8388609.0f,
                  -8388609.0f,
                  2147483648.0f,
                  -2147483648.0f,
                  3e38f,
                  -3e38f,
                  inf,
                  -inf,
                  std::numeric_limits<float>::quiet_NaN(),
                  -std::numeric_limits<float>::quiet_NaN()}) {
    check(x);
  }
  // Every 4099th bit pattern: all exponents, both signs, NaN payloads.
  for (std::uint64_t b = 0; b <= 0xFFFFFFFFull; b += 4099)
    check(std::bit_cast<float>(static_cast<std::uint32_t>(b)));
}

TEST(GraphOpsScalarNoise, SlowNoiseKeepsMovingAfterDaysOfRunning) {
  // Speed input 0.1 travels 0.05 per second. After about 111 hours the
  // travelled distance is about 20000; one 60 Hz tick then moves it well
  // below the resolution of a 32-bit float there, yet it must keep moving.
  const float speed = 0.1f;
  const double start = 400000.0;
  NoiseState st{start, 20000.0};
  std::vector<float> out;
  const float zero = 0.0f, one = 1.0f;
  NoiseInputs in{{{&zero, 1}}, {{&one, 1}}, speed, 7.0f};
  NoiseContext ctx{start, 1.0f, 0, std::nullopt};
  float first = *eval_noise(in, 1, true, ctx, st, out);
  float last = first;
  int changes = 0;
  for (int tick = 1; tick <= 60; ++tick) {
    ctx.time_seconds = start + tick / 60.0;
    const float now = *eval_noise(in, 1, true, ctx, st, out);
    if (now != last) ++changes;
    last = now;
  }
  EXPECT_NEAR(st.z, 20000.0 + 50.0 * 0.001 * 1.0, 1e-6);  // 50 * 0.1^3 per second
  EXPECT_GT(changes, 50);
  EXPECT_NE(first, last);
  // The lookup coordinate keeps a fine step at the top of the wrap range.
  EXPECT_NEAR(noise_z_coordinate(999999.5 + 1e-4, 0.0f) - noise_z_coordinate(999999.5, 0.0f), 1e-4, 1e-6);
  // Wrapping at one million, also when running backwards.
  NoiseState w{0.0, 999999.0};
  advance_noise(w, 1.0, 1.0f, 2.0f);
  EXPECT_DOUBLE_EQ(w.z, 1.0);
  advance_noise(w, 2.0, 1.0f, -3.0f);
  EXPECT_DOUBLE_EQ(w.z, 999998.0);

  // Over a normal show the result matches the plain 32-bit lookup closely.
  const NoiseOffsets o = seed_offset_3d(7);
  for (double z : {0.0, 0.37, 12.5, 1234.567}) {
    const float plain = perlin3d(o.x, o.y, static_cast<float>(z) + o.z);
    EXPECT_NEAR(perlin3d(o.x, o.y, noise_z_coordinate(z, o.z)), plain, 2e-4f) << z;
  }
}

}  // namespace graph_ops_scalar_oscillator_test
}  // namespace quorvexia::engine::graph
