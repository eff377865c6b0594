#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <set>
#include <vector>

#include "engine/graph/ops/chase.hpp"
#include "engine/graph/ops/counter.hpp"
#include "engine/graph/ops/random.hpp"

namespace quorvexia::engine::graph {
namespace graph_ops_scalar_stepping_test {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- Random ----

TEST(GraphOpsScalarRandom, HashMatchesKnownValues) {
  // Reference values computed independently with arbitrary-precision
  // integers masked to 32 bits.
  EXPECT_EQ(hash32(0u), 0u);
  EXPECT_EQ(hash32(1u), 0x31251BA7u);
  EXPECT_EQ(hash32(12345u), 0x68296F19u);
  std::set<std::uint32_t> seen;
  for (std::uint32_t i = 0; i < 1000; ++i) seen.insert(hash32(i));
  EXPECT_EQ(seen.size(), 1000u);  // a bijection on 32 bits
  EXPECT_NE(stable_id_key(1), stable_id_key(1ull << 32));
  EXPECT_LT(hash_unit(0xFFFFFF00u), 1.0f);
}

TEST(GraphOpsScalarRandom, UnitSequenceStepsAndRepeats) {
  const RandomParams p{8, true};
  const std::uint64_t id = 42;
  std::vector<float> steps;
  for (int k = 0; k < 8; ++k) {
    const float v = random_unit(p, id, 7, k, 0.0f);
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
    // Held through the whole step, repeating every 8 steps, also for negative x.
    for (double frac : {0.25, 0.5, 0.999}) EXPECT_EQ(random_unit(p, id, 7, k + frac, 0.0f), v) << k;
    EXPECT_EQ(random_unit(p, id, 7, k + 8.0, 0.0f), v);
    EXPECT_EQ(random_unit(p, id, 7, k - 16.0, 0.0f), v);
    steps.push_back(v);
  }
  EXPECT_GT(std::set<float>(steps.begin(), steps.end()).size(), 6u);

  // Smooth 1 is halfway at the middle of a step; smooth 0.5 has arrived there.
  for (int k = 0; k < 8; ++k) {
    const float a = steps[k], b = steps[(k + 1) % 8];
    EXPECT_NEAR(random_unit(p, id, 7, k + 0.5, 1.0f), a + (b - a) * 0.5f, 1e-6f) << k;
    EXPECT_FLOAT_EQ(random_unit(p, id, 7, k + 0.5, 0.5f), b) << k;
    EXPECT_EQ(random_unit(p, id, 7, k + 0.5, 7.0f), random_unit(p, id, 7, k + 0.5, 1.0f));  // limited to 1
  }
  // Steps 0 means one step; the same draw for every x.
  const RandomParams one{0, true};
  EXPECT_EQ(random_unit(one, id, 7, 0.0, 0.0f), random_unit(one, id, 7, 12.5, 0.0f));
  EXPECT_EQ(RandomParams({200, true}).effective_steps(), 64u);

  // Different nodes and seeds give different series.
  EXPECT_NE(random_unit(p, 43, 7, 0.0, 0.0f), steps[0]);
  EXPECT_NE(random_unit(p, id | (1ull << 40), 7, 0.0, 0.0f), steps[0]);
  EXPECT_NE(random_unit(p, id, 8, 0.0, 0.0f), steps[0]);
}

TEST(GraphOpsScalarRandom, SeedInput) {
  const struct {
    float seed;
    std::uint32_t laser;
    bool sync;
    std::uint32_t expected;
  } cases[] = {{100001.4f, 0, true, 1}, {-1.0f, 0, true, 99999}, {2.5f, 0, true, 3},
               {kNaN, 5, true, 0},      {kInf, 0, true, 75807},  // saturates at 2^63 - 1
               {10.0f, 3, false, 13},   {10.0f, 3, true, 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(random_seed(c.seed, c.laser, c.sync), c.expected) << c.seed;
  }
}

TEST(GraphOpsScalarRandom, TriggerHitsStepOnRisingEdgesOnly) {
  RandomTriggerState st = RandomTriggerState::fresh(1.0f);  // already high
  EXPECT_EQ(st.observe(1.0f), 0u);
  EXPECT_EQ(st.observe(0.2f), 0u);
  EXPECT_EQ(st.observe(0.5f), 1u);
  EXPECT_EQ(st.observe(0.9f), 1u);  // held high: no new hit
  EXPECT_EQ(st.observe(0.0f), 1u);
  EXPECT_EQ(st.observe(1.0f), 2u);
}

TEST(GraphOpsScalarRandom, NodeEvaluation) {
  const float pos = 2.0f, lo = 10.0f, hi = 20.0f;
  RandomInputs in{{{&pos, 1}}, 2.0, {{&lo, 1}}, {{&hi, 1}}, 0.0f, 4.0f, 0.0f};
  std::vector<float> out;
  const std::uint64_t id = 9;

  auto value = [&](const RandomParams& p, std::uint32_t laser, float trigger, RandomTriggerState& st) {
    in.trigger = trigger;
    return eval_random(p, id, in, 4, laser, st, out);
  };
  RandomParams own{8, false}, shared{8, true};
  RandomTriggerState s0 = RandomTriggerState::fresh(0.0f), s1 = s0, s2 = s0, s3 = s0;
  const auto a0 = value(own, 0, 0.0f, s0), a1 = value(own, 1, 0.0f, s1);
  const auto b0 = value(shared, 0, 0.0f, s2), b1 = value(shared, 1, 0.0f, s3);
  ASSERT_TRUE(a0 && a1 && b0 && b1);
  EXPECT_NE(*a0, *a1);
  EXPECT_EQ(*b0, *b1);
  EXPECT_EQ(*b0, 10.0f + 10.0f * random_unit(shared, id, 4, 2.0, 0.0f));
  EXPECT_GE(*a0, 10.0f);
  EXPECT_LT(*a0, 20.0f);

  // A trigger hit moves the sequence one step on.
  const auto hit = value(shared, 0, 1.0f, s2);
  EXPECT_EQ(*hit, 10.0f + 10.0f * random_unit(shared, id, 4, 3.0, 0.0f));
  EXPECT_EQ(*value(shared, 0, 1.0f, s2), *hit);  // a second evaluation does not step again

  // Per-point position (or bounds) gives one value per point.
  const std::vector<float> positions = {0.0f, 1.0f, 2.0f, 3.0f};
  in.position = PointValues{positions};
  RandomTriggerState fresh = RandomTriggerState::fresh(0.0f);
  EXPECT_FALSE(value(shared, 0, 0.0f, fresh).has_value());
  ASSERT_EQ(out.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i], 10.0f + 10.0f * random_unit(shared, id, 4, static_cast<double>(i), 0.0f));
  }
  in.position = PointValues{{&pos, 1}};
  const std::vector<float> highs = {11.0f, 12.0f, 13.0f, 14.0f};
  in.max = PointValues{highs};
  EXPECT_FALSE(value(shared, 0, 0.0f, fresh).has_value());
  EXPECT_LT(out[0], 11.0f);
  EXPECT_GE(out[3], 10.0f);
}

// ---- Counter ----

struct CounterRun {
  CountOn on;
  MapRangeLimit limit;
  float min, max, step;
  std::vector<float> expected;  // output at beats 0, 1, 2, ...
};

TEST(GraphOpsScalarCounter, CountsThroughTheLimits) {
  const CounterRun runs[] = {
      {CountOn::Beat, MapRangeLimit::Loop, 0, 3, 1, {0, 1, 2, 3, 0, 1}},
      {CountOn::Beat, MapRangeLimit::Loop, 0, 3, -1, {3, 2, 1, 0, 3, 2}},
      {CountOn::Beat, MapRangeLimit::Loop, 3, 0, 2, {0, 2, 0, 2}},  // bounds sorted; wraps to the other bound
      {CountOn::Beat, MapRangeLimit::Zigzag, 0, 2, 1, {0, 1, 2, 1, 0, 1, 2}},
      {CountOn::Beat, MapRangeLimit::Zigzag, 0, 2, 1.5f, {0, 1.5f, 1, 0.5f, 2, 0.5f}},
      {CountOn::Beat, MapRangeLimit::Clamp, 0, 2, 1, {0, 1, 2, 2, 2}},
      {CountOn::Beat, MapRangeLimit::Off, 0, 2, 1, {0, 1, 2, 3, 4}},
      {CountOn::Beat, MapRangeLimit::Loop, 0, 3, kNaN, {0, 0, 0}},  // non-finite step never counts
      {CountOn::Beat, MapRangeLimit::Loop, kNaN, 5, 1, {5, 5, 5}},  // one finite bound: both are it
      {CountOn::Beat, MapRangeLimit::Off, -kInf, kNaN, 1, {0, 1, 2}},
  };
  for (const auto& r : runs) {
    CounterInputs in{0.0, 0.0f, 0.0f, r.step, r.min, r.max};
    CounterState st = CounterState::fresh(in);
    std::vector<float> got;
    for (std::size_t beat = 0; beat < r.expected.size(); ++beat) {
      in.beat_position = static_cast<double>(beat) + 0.25;
      got.push_back(st.advance(in, r.on, r.limit));
      // A second evaluation in the same tick does not step again.
      EXPECT_EQ(st.advance(in, r.on, r.limit), got.back());
    }
    EXPECT_EQ(got, r.expected) << name(r.limit) << " " << r.min << ".." << r.max << " step " << r.step;
  }
}

TEST(GraphOpsScalarCounter, BeatJumpsResetsAndTriggers) {
  CounterInputs in{10.5, 0.0f, 0.0f, 1.0f, 0.0f, 100.0f};
  CounterState st = CounterState::fresh(in);
  EXPECT_EQ(st.advance(in, CountOn::Beat, MapRangeLimit::Off), 0.0f);
  in.beat_position = 14.0;  // several beats at once: one step
  EXPECT_EQ(st.advance(in, CountOn::Beat, MapRangeLimit::Off), 1.0f);
  in.beat_position = 3.0;  // back to another whole beat: one step
  EXPECT_EQ(st.advance(in, CountOn::Beat, MapRangeLimit::Off), 2.0f);
  in.beat_position = 4.0;
  in.reset = 1.0f;  // a reset wins over the step
  EXPECT_EQ(st.advance(in, CountOn::Beat, MapRangeLimit::Off), 0.0f);
  in.reset = 0.0f;
  in.trigger = 1.0f;  // the trigger does not step in beat mode
  EXPECT_EQ(st.advance(in, CountOn::Beat, MapRangeLimit::Off), 0.0f);

  // Trigger mode: rising edges only; a trigger high from the start does not count.
  CounterInputs t{0.0, 1.0f, 0.0f, -1.0f, 0.0f, 3.0f};
  CounterState ts = CounterState::fresh(t);
  EXPECT_EQ(ts.advance(t, CountOn::Trigger, MapRangeLimit::Clamp), 3.0f);
  t.beat_position = 5.0;  // beats do not step in trigger mode
  EXPECT_EQ(ts.advance(t, CountOn::Trigger, MapRangeLimit::Clamp), 3.0f);
  const float triggers[] = {0.0f, 1.0f, 1.0f, 0.2f, 0.6f, 0.0f, 1.0f, 0.0f, 1.0f};
  std::vector<float> got;
  for (float tr : triggers) {
    t.trigger = tr;
    got.push_back(ts.advance(t, CountOn::Trigger, MapRangeLimit::Clamp));
  }
  EXPECT_EQ(got, (std::vector<float>{3, 2, 2, 2, 1, 1, 0, 0, 0}));
  // Reset with a negative step returns to max.
  t.reset = 1.0f;
  EXPECT_EQ(ts.advance(t, CountOn::Trigger, MapRangeLimit::Clamp), 3.0f);

  // Narrowing the bounds moves the output at once (the count itself stays).
  CounterInputs n{0.0, 0.0f, 0.0f, 1.0f, 0.0f, 10.0f};
  CounterState ns = CounterState::fresh(n);
  for (int b = 1; b <= 6; ++b) {
    n.beat_position = b;
    ns.advance(n, CountOn::Beat, MapRangeLimit::Off);
  }
  EXPECT_EQ(ns.current, 6.0f);
  n.max = 4.0f;
  EXPECT_EQ(ns.advance(n, CountOn::Beat, MapRangeLimit::Zigzag), 4.0f);
}

// ---- Laser chase ----

TEST(GraphOpsScalarChase, LightsTheLaserUnderTheHead) {
  const struct {
    ChaseDirection dir;
    float phase, width, fade;
    std::vector<float> expected;  // brightness of lasers 0..3
  } cases[] = {
      {ChaseDirection::Forward, 0.125f, 1.0f, 0.0f, {1, 0, 0, 0}},
      {ChaseDirection::Reverse, 0.9f, 1.0f, 0.0f, {1, 0, 0, 0}},
      {ChaseDirection::Forward, 0.625f, 1.0f, 0.0f, {0, 0, 1, 0}},
      {ChaseDirection::Forward, 0.0f, 1.0f, 0.0f, {1, 0, 0, 0}},  // on the edge: the laser above the head
      {ChaseDirection::Forward, 0.125f, 3.0f, 0.0f, {1, 1, 0, 1}},
      {ChaseDirection::Forward, 0.125f, 1.0f, 2.0f, {1, 0.5f, 0, 0.5f}},
      {ChaseDirection::Bounce, 0.25f, 1.0f, 0.0f, {0, 0, 1, 0}},    // there: head at 0.5
      {ChaseDirection::Bounce, 0.9375f, 1.0f, 0.0f, {1, 0, 0, 0}},  // and back: head at 0.125
  };
  for (const auto& c : cases) {
    std::vector<float> got;
    ChaseRandomState st;
    for (std::uint32_t i = 0; i < 4; ++i) {
      got.push_back(laser_chase_brightness(c.dir, i, 4, st, c.phase, c.width, c.fade));
    }
    EXPECT_EQ(got, c.expected) << name(c.dir) << " " << c.phase << " w" << c.width << " f" << c.fade;
  }
  ChaseRandomState st;
  EXPECT_EQ(laser_chase_brightness(ChaseDirection::Forward, 0, 1, st, 0.7f, 0.1f, 0.0f), 1.0f);
  EXPECT_EQ(laser_chase_brightness(ChaseDirection::Random, 0, 0, st, 0.7f, 0.1f, 0.0f), 1.0f);
  EXPECT_TRUE(st.order.empty());  // no state touched with fewer than two lasers
}

TEST(GraphOpsScalarChase, RandomOrderIsReshuffledOnlyWhenThePhaseStartsOver) {
  ChaseRandomState st;
  const std::uint32_t count = 4;
  apply_chase_direction(ChaseDirection::Random, count, st, 0.05f);
  ASSERT_EQ(st.order.size(), count);
  std::vector<std::uint32_t> sorted = st.order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::uint32_t>{0, 1, 2, 3}));

  int reshuffles = 0;
  for (int cycle = 0; cycle < 40; ++cycle) {
    const std::vector<std::uint32_t> previous = st.order;
    std::set<float> positions;
    positions.insert(apply_chase_direction(ChaseDirection::Random, count, st, 0.05f));
    if (cycle > 0 && st.order != previous) ++reshuffles;
    const std::vector<std::uint32_t> current = st.order;
    for (float ph : {0.3f, 0.55f, 0.8f, 0.95f, 1.5f}) {
      positions.insert(apply_chase_direction(ChaseDirection::Random, count, st, ph));
      EXPECT_EQ(st.order, current);  // a rising phase keeps the order
    }
    // Every laser gets one slot per cycle; a phase past 1 stays in the last slot.
    EXPECT_EQ(positions, (std::set<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(*st.last_slot, count - 1);
  }
  // Wrapping from the last slot to the first reshuffles (1 in 24 keeps the order).
  EXPECT_GT(reshuffles, 20);
  // A negative phase is slot 0; a new laser count rebuilds the order.
  const float head = apply_chase_direction(ChaseDirection::Random, 3, st, -0.5f);
  EXPECT_FLOAT_EQ(head * 3.0f, static_cast<float>(st.order[0]));
  EXPECT_EQ(st.order.size(), 3u);
}

TEST(GraphOpsScalarChase, ShuffleIsUniformPermutation) {
  ChaseRandomState state;
  std::set<std::vector<std::uint32_t>> seen;
  for (int i = 0; i < 600; ++i) {
    std::vector<std::uint32_t> v = {0, 1, 2};
    state.shuffle(v);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 6u);
  std::vector<std::uint32_t> empty;
  state.shuffle(empty);
  EXPECT_TRUE(empty.empty());
}

}  // namespace graph_ops_scalar_stepping_test
}  // namespace quorvexia::engine::graph
