#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "engine/clip/modulation/modulation_params.hpp"
#include "engine/graph/ops/envelope.hpp"
#include "engine/graph/ops/map_range.hpp"
#include "engine/graph/ops/remap.hpp"
#include "engine/graph/ops/sequencer.hpp"

namespace quorvexia::engine::graph {
namespace graph_ops_scalar_curve_test {

using clip::KeyframeList;
using clip::RandomRange;
using clip::SequencerKeyframe;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

SequencerKeyframe kf(float phase, float value, CurveType curve = CurveType::Linear,
                     std::optional<RandomRange> random = std::nullopt) {
  return SequencerKeyframe{phase, value, curve, random};
}

const KeyframeList kRamp = {kf(0.0f, 0.0f), kf(1.0f, 1.0f)};

// ---- Keyframe curves ----

TEST(GraphOpsScalarCurve, InterpolatesPeriodically) {
  const KeyframeList inner = {kf(0.2f, 1.0f), kf(0.8f, 3.0f)};
  const KeyframeList stacked = {kf(0.0f, 5.0f), kf(1.0f, 7.0f)};
  const KeyframeList held = {kf(0.0f, 0.0f), kf(1.0f, 1.0f, CurveType::Hold)};
  const struct {
    const KeyframeList* keys;
    float x, expected;
  } cases[] = {
      {&kRamp, 0.5f, 0.5f},   {&kRamp, 0.0f, 0.0f},  {&kRamp, 0.25f, 0.25f},
      {&inner, 0.5f, 2.0f},   {&inner, 0.9f, 2.5f},  // across the wrap: span 0.4, u 0.25
      {&inner, 0.1f, 1.5f},    // before the first keyframe: from the last one of the previous period
      {&stacked, 1.0f, 7.0f},  // a zero-width span through the wrap keeps the earlier value
      {&held, 0.9f, 0.0f},    {&held, 0.999f, 1.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(interpolate_keyframes(*c.keys, c.x), c.expected) << c.x;
  }
  EXPECT_EQ(interpolate_keyframes({}, 0.3f), 0.0f);
  const KeyframeList single = {kf(0.4f, 2.0f)};
  EXPECT_EQ(interpolate_keyframes(single, 0.9f), 2.0f);
}

// ---- Envelope ----

struct EnvelopeRig {
  KeyframeList keys = kRamp;
  EnvelopeState state;
  float duration = 1.0f;
  float threshold = 0.5f;

  float at(double t, float hit, std::optional<double> trigger = std::nullopt, float scale = 1.0f) {
    float out = 0.0f;
    eval_envelope(keys, EnvelopeInputs{{{&hit, 1}}, {{&duration, 1}}}, threshold, t, scale, trigger, state,
                  std::span<float>(&out, 1));
    return out;
  }
};

TEST(GraphOpsScalarEnvelope, PlaysOncePerHitAndHolds) {
  EnvelopeRig env;
  EXPECT_EQ(env.at(9.0, 0.0f), 0.0f);   // idle
  EXPECT_EQ(env.at(10.0, 1.0f), 0.0f);  // hit at 10 s
  EXPECT_FLOAT_EQ(env.at(10.5, 1.0f), 0.5f);
  EXPECT_EQ(env.at(11.0, 1.0f), 1.0f);  // finished: holds the last value
  EXPECT_EQ(env.state.stage, EnvelopeStage::Finished);
  EXPECT_EQ(env.at(12.0, 1.0f), 1.0f);  // hit still high: no restart
  EXPECT_EQ(env.at(12.5, 0.0f), 1.0f);
  EXPECT_EQ(env.at(13.0, 1.0f), 0.0f);  // a new rising hit restarts from the start
  EXPECT_FLOAT_EQ(env.at(13.25, 0.0f), 0.25f);
  EXPECT_EQ(env.at(13.5, 1.0f), 0.0f);         // and restarts a run that is still going
  EXPECT_FLOAT_EQ(env.at(13.25, 1.0f), 0.0f);  // a clock before the start reads the start

  // Time scale 2 plays twice as fast.
  EnvelopeRig fast;
  fast.at(1.0, 1.0f);
  EXPECT_FLOAT_EQ(fast.at(1.25, 1.0f, std::nullopt, 2.0f), 0.5f);

  // The default curve is read at p = 0.5 half way through.
  EnvelopeRig shaped;
  shaped.keys = clip::EnvelopeParams{}.keyframes;
  shaped.at(10.0, 1.0f);
  EXPECT_EQ(shaped.at(10.5, 1.0f), interpolate_keyframes(shaped.keys, 0.5f));
}

TEST(GraphOpsScalarEnvelope, DegenerateDurationsAndCurves) {
  EnvelopeRig zero;
  zero.duration = 0.0f;
  EXPECT_EQ(zero.at(1.0, 1.0f), 1.0f);  // straight to the final value
  EXPECT_EQ(zero.state.stage, EnvelopeStage::Finished);
  EnvelopeRig nan;
  nan.duration = kNaN;
  EXPECT_EQ(nan.at(1.0, 1.0f), 1.0f);
  EnvelopeRig empty;
  empty.keys.clear();
  EXPECT_EQ(empty.at(1.0, 1.0f), 0.0f);
  EXPECT_EQ(empty.at(3.0, 1.0f), 0.0f);
  // Past the last keyframe's phase the run reads the last value.
  EnvelopeRig early;
  early.keys = {kf(0.0f, 0.0f), kf(0.5f, 4.0f)};
  early.at(0.0, 1.0f);
  EXPECT_EQ(early.at(0.75, 1.0f), 4.0f);
  EXPECT_EQ(early.state.stage, EnvelopeStage::Running);
  // A bipolar hit source triggers at 0.
  EnvelopeRig bipolar;
  bipolar.threshold = envelope_threshold(true);
  EXPECT_EQ(bipolar.at(0.0, -0.5f), 0.0f);
  EXPECT_EQ(bipolar.at(0.1, 0.0f), 0.0f);
  EXPECT_EQ(bipolar.state.stage, EnvelopeStage::Running);
  EXPECT_EQ(envelope_threshold(false), 0.5f);
}

TEST(GraphOpsScalarEnvelope, PendingTriggers) {
  EnvelopeRig env;
  std::optional<double> pending = 5.0;
  EXPECT_EQ(take_due_trigger(pending, 4.0), std::nullopt);  // in the future: stays
  EXPECT_EQ(env.at(4.0, 0.0f, take_due_trigger(pending, 4.0)), 0.0f);
  ASSERT_TRUE(pending.has_value());
  const std::optional<double> due = take_due_trigger(pending, 5.2);
  EXPECT_EQ(due, 5.0);
  EXPECT_FALSE(pending.has_value());
  EXPECT_EQ(env.at(5.2, 0.0f, due), 0.0f);  // starts at this moment's clock time
  EXPECT_FLOAT_EQ(env.at(5.7, 0.0f), 0.5f);
  // The same trigger time handed in again does not fire twice.
  EXPECT_FLOAT_EQ(env.at(5.95, 0.0f, 5.0), 0.75f);
  // A trigger recorded at clock time 0 on a new envelope fires.
  EnvelopeRig start;
  EXPECT_EQ(start.at(0.0, 0.0f, 0.0), 0.0f);
  EXPECT_EQ(start.state.stage, EnvelopeStage::Running);
}

TEST(GraphOpsScalarEnvelope, PerPointHitsCarryTheState) {
  KeyframeList keys = kRamp;
  EnvelopeState st;
  const std::vector<float> hits = {0.0f, 0.0f, 1.0f, 1.0f};
  const float duration = 1.0f;
  std::vector<float> out(4, -1.0f);
  eval_envelope(keys, EnvelopeInputs{PointValues{hits}, {{&duration, 1}}}, 0.5f, 2.0, 1.0f, std::nullopt, st,
                out);
  EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(st.stage, EnvelopeStage::Running);
  EXPECT_TRUE(st.gate_high);
  EXPECT_EQ(st.start_time, 2.0);
}

TEST(GraphOpsScalarEnvelope, KeepsResolutionAfterDaysOfRunning) {
  // Three days in, a 32-bit clock only resolves 1/32 s; a 0.1 s envelope
  // must still read its curve smoothly.
  EnvelopeRig env;
  env.duration = 0.1f;
  const double hit = 259200.0137;
  env.at(hit, 1.0f);
  for (double dt : {0.01, 0.025, 0.05, 0.08}) {
    EXPECT_NEAR(env.at(hit + dt, 1.0f), dt / 0.1, 1e-4) << dt;
  }
  EXPECT_EQ(env.at(hit + 0.2, 1.0f), 1.0f);
}

// ---- Sequencer ----

clip::SequencerParams seq(KeyframeList keys, clip::SyncRate rate = clip::SyncRate::Bpm,
                          std::uint8_t beats = 4) {
  clip::SequencerParams p;
  p.keyframes = std::move(keys);
  p.rate_sync_rate = rate;
  p.beats = beats;
  p.seed = 11;
  return p;
}

TEST(GraphOpsScalarSequencer, FollowsTheBeat) {
  const struct {
    clip::SyncRate rate;
    std::uint8_t beats;
    double beat;
    float expected;
  } cases[] = {
      {clip::SyncRate::Bpm, 4, 2.0, 0.5f},
      {clip::SyncRate::Bpm, 4, 4.0, 0.0f},  // second pass starts
      {clip::SyncRate::Bpm, 4, 5.0, 0.25f},
      {clip::SyncRate::Bpm2x, 4, 1.0, 0.5f},
      {clip::SyncRate::Bpm, 0, 0.5, 0.5f},  // 0 beats count as 1
      {clip::SyncRate::BpmDiv2, 1, 1.0, 0.5f},
      {clip::SyncRate::Bpm, 4, -1.0, 0.75f},  // before the start: 3/4 through the pass before
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(sample_sequencer(seq(kRamp, c.rate, c.beats), 1, c.beat), c.expected)
        << name(c.rate) << " " << int(c.beats) << " " << c.beat;
  }
  EXPECT_EQ(sample_sequencer(seq({}), 1, 2.0), 0.0f);
  EXPECT_EQ(sample_sequencer(seq({kf(0.3f, 0.6f)}), 1, 2.0), 0.6f);
  EXPECT_EQ(sample_sequencer(seq(kRamp), 1, std::numeric_limits<double>::quiet_NaN()), 0.0f);
  EXPECT_EQ(sequencer_output(0.25f, true), -0.5f);
  EXPECT_EQ(sequencer_output(0.25f, false), 0.25f);
}

TEST(GraphOpsScalarSequencer, RandomKeyframesDrawOncePerPass) {
  const RandomRange range{2.0f, 4.0f};
  const auto p = seq({kf(0.0f, 0.0f, CurveType::Hold, range), kf(0.5f, 9.0f, CurveType::Hold)});
  // Held through the first half of each pass (Hold curve into 0.5).
  std::vector<float> per_pass;
  for (int pass = 0; pass < 6; ++pass) {
    const double start = pass * 4.0;
    const float v = sample_sequencer(p, 77, start + 0.1);
    EXPECT_GE(v, 2.0f);
    EXPECT_LT(v, 4.0f);
    EXPECT_EQ(sample_sequencer(p, 77, start + 1.5), v) << pass;
    EXPECT_EQ(v, keyframe_value(p, 0, 77, pass));
    per_pass.push_back(v);
  }
  EXPECT_GT(std::set<float>(per_pass.begin(), per_pass.end()).size(), 4u);
  // Another node draws another series; the same node the same one again.
  EXPECT_NE(sample_sequencer(p, 78, 0.1), per_pass[0]);
  EXPECT_EQ(sample_sequencer(p, 77, 0.1), per_pass[0]);
  auto reseeded = p;
  reseeded.seed = 12;
  EXPECT_NE(sample_sequencer(reseeded, 77, 0.1), per_pass[0]);
  // The fixed keyframe keeps its value.
  EXPECT_EQ(keyframe_value(p, 1, 77, 3), 9.0f);
}

TEST(GraphOpsScalarSequencer, RandomEndKeyframeContinuesIntoTheNextPass) {
  const RandomRange range{0.0f, 1.0f};
  const auto p = seq({kf(0.0f, 0.0f, CurveType::Linear, range), kf(1.0f, 0.0f, CurveType::Linear, range)});
  for (int pass = 0; pass < 4; ++pass) {
    const double end = (pass + 1) * 4.0;
    EXPECT_EQ(keyframe_value(p, 1, 5, pass), keyframe_value(p, 0, 5, pass + 1));
    EXPECT_NEAR(sample_sequencer(p, 5, end - 1e-4), sample_sequencer(p, 5, end), 1e-3f) << pass;
  }
  // Passes at the ends of the integer range do not overflow.
  EXPECT_GE(keyframe_value(p, 1, 5, INT64_MAX), 0.0f);
  EXPECT_GE(sample_sequencer(p, 5, -1e300), 0.0f);
}

// ---- Map range ----

TEST(GraphOpsScalarMapRange, PoliciesOutsideTheRange) {
  const struct {
    MapRangeLimit limit;
    double v, expected;
  } cases[] = {
      {MapRangeLimit::Off, 5, 0.5},    {MapRangeLimit::Clamp, 5, 0.5},    {MapRangeLimit::Loop, 5, 0.5},
      {MapRangeLimit::Zigzag, 5, 0.5}, {MapRangeLimit::Off, 15, 1.5},     {MapRangeLimit::Clamp, 15, 1.0},
      {MapRangeLimit::Loop, 15, 0.5},  {MapRangeLimit::Zigzag, 15, 0.5},  {MapRangeLimit::Zigzag, -2.5, 0.25},
      {MapRangeLimit::Clamp, -3, 0.0}, {MapRangeLimit::Loop, -2.5, 0.75}, {MapRangeLimit::Zigzag, 27.5, 0.75},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(map_range(c.limit, c.v, 0, 10, 0, 1), c.expected) << name(c.limit) << " " << c.v;
  }
  // A zero-width source range gives to_low; reversed ranges map both ways.
  for (double v : {-5.0, 0.0, 3.0, 1e9}) EXPECT_EQ(map_range(MapRangeLimit::Off, v, 2, 2, 7, 9), 7.0);
  EXPECT_EQ(map_range(MapRangeLimit::Off, 2.5, 2, 2 + 1e-11, 7, 9), 7.0);
  EXPECT_DOUBLE_EQ(map_range(MapRangeLimit::Clamp, 2.5, 10, 0, 100, 200), 175.0);
  // 64-bit precision is kept for large time-like values.
  EXPECT_EQ(map_range(MapRangeLimit::Off, 1e9 + 0.5, 0, 1, 0, 1), 1e9 + 0.5);
}

// ---- Remap ----

TEST(GraphOpsScalarRemap, ReshapesThroughTheCurve) {
  for (float x : {-1.0f, -0.5f, 0.0f, 0.3f, 1.0f}) {
    EXPECT_FLOAT_EQ(remap(kRamp, true, x), x) << x;  // identity curve, bipolar
    EXPECT_FLOAT_EQ(remap({}, true, x), x) << x;
    EXPECT_FLOAT_EQ(remap({}, false, x), x) << x;
  }
  const KeyframeList curve = {kf(0.2f, 0.8f), kf(0.6f, 0.0f), kf(0.8f, 0.4f)};
  const struct {
    bool bipolar;
    float x, expected;
  } cases[] = {
      {false, 0.0f, 0.8f},
      {false, 0.2f, 0.8f},
      {false, 0.4f, 0.4f},
      {false, 0.7f, 0.2f},
      {false, 0.9f, 0.4f},  // held at the ends, no wrap
      {false, 5.0f, 0.4f},
      {false, kNaN, 0.8f},
      {true, -1.0f, 0.8f * 2.0f - 1.0f},
      {true, -0.2f, 0.4f * 2.0f - 1.0f},
      {true, 1.0f, -0.2f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(remap(curve, c.bipolar, c.x), c.expected) << c.bipolar << " " << c.x;
  }
}

}  // namespace graph_ops_scalar_curve_test
}  // namespace quorvexia::engine::graph
