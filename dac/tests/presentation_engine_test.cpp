#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "dac/presentation/color_delay.hpp"
#include "dac/presentation/engine.hpp"
#include "support/points.hpp"

namespace quorvexia::dac {
namespace presentation_engine_test {

using testing::frame_of;
using testing::lit;
using testing::tags;

// Blank transitions of a fixed length, tagged 0.
TransitionFn fixed_transition(std::size_t n) {
  return [n](const LaserPoint& from, const LaserPoint&, std::uint32_t) {
    return std::optional(std::vector<LaserPoint>(n, LaserPoint::blank_at(from.x, from.y)));
  };
}
const TransitionFn kNoTransition = [](const LaserPoint&, const LaserPoint&, std::uint32_t) {
  return std::optional<std::vector<LaserPoint>>();
};

std::vector<LaserPoint> stream(PresentationEngine& engine, std::size_t n) {
  std::vector<LaserPoint> out(n);
  engine.fill_stream(out, 30000);
  return out;
}

TEST(PresentationEngineStream, NewFrameStartsAfterTheLastPointAndTheTransition) {
  PresentationEngine engine(std::nullopt, fixed_transition(2), LaserPoint{});
  engine.submit(frame_of(3, 1));
  EXPECT_EQ(tags(stream(engine, 2)), (std::vector<std::uint16_t>{1, 2}));
  engine.submit(frame_of(3, 10));
  EXPECT_EQ(tags(stream(engine, 7)), (std::vector<std::uint16_t>{3, 0, 0, 10, 11, 12, 0}));
}

TEST(PresentationEngineStream, WithoutTransitionTheNewFrameStartsAtItsSecondPoint) {
  PresentationEngine engine(std::nullopt, kNoTransition, LaserPoint{});
  engine.submit(frame_of(2, 1));
  EXPECT_EQ(tags(stream(engine, 1)), (std::vector<std::uint16_t>{1}));
  engine.submit(frame_of(3, 10));
  engine.submit(frame_of(3, 20));  // replaces the first before it was shown
  EXPECT_EQ(tags(stream(engine, 5)), (std::vector<std::uint16_t>{2, 21, 22, 21, 22}));
}

TEST(PresentationEngineStream, OnePointFrameLoopsItsPoint) {
  PresentationEngine engine(std::nullopt, kNoTransition, LaserPoint{});
  engine.submit(frame_of(1, 7));
  EXPECT_EQ(tags(stream(engine, 4)), (std::vector<std::uint16_t>{7, 7, 7, 7}));
}

TEST(PresentationEngineStream, PendingFrameCancelsAnUnstartedLoopTransition) {
  PresentationEngine engine(std::nullopt, fixed_transition(3), LaserPoint{});
  engine.submit(frame_of(2, 1));
  EXPECT_EQ(tags(stream(engine, 2)), (std::vector<std::uint16_t>{1, 2}));  // loop transition set, not begun
  engine.submit(frame_of(2, 10));
  EXPECT_EQ(tags(stream(engine, 5)), (std::vector<std::uint16_t>{0, 0, 0, 10, 11}));

  // One arriving after the loop transition began waits for its end and the
  // next frame end.
  PresentationEngine late(std::nullopt, fixed_transition(3), LaserPoint{});
  late.submit(frame_of(2, 1));
  EXPECT_EQ(tags(stream(late, 3)), (std::vector<std::uint16_t>{1, 2, 0}));
  late.submit(frame_of(2, 10));
  EXPECT_EQ(tags(stream(late, 9)), (std::vector<std::uint16_t>{0, 0, 1, 2, 0, 0, 0, 10, 11}));
}

TEST(PresentationEngineStream, IdleWithoutFramesAndAfterAnEmptyFrame) {
  const LaserPoint idle = LaserPoint::blank_at(0.5f, -0.5f);
  PresentationEngine engine(std::nullopt, fixed_transition(1), idle);
  for (const LaserPoint& p : stream(engine, 3)) EXPECT_EQ(p, idle);
  engine.submit(std::make_shared<const engine::LaserPoints>());
  for (const LaserPoint& p : stream(engine, 3)) EXPECT_EQ(p, idle);
  // A frame sent after an empty one is shown: the empty frame has no
  // boundary to wait for.
  engine.submit(frame_of(2, 5));
  EXPECT_EQ(tags(stream(engine, 2)), (std::vector<std::uint16_t>{5, 6}));
}

TEST(PresentationEngineFrame, TransitionPointsGoFirstWhenOverCapacity) {
  PresentationEngine engine(std::uint64_t{4095}, fixed_transition(100), LaserPoint{});
  engine.submit(frame_of(4000, 1));
  EXPECT_EQ(engine.compose_frame(30000).size(), 4095u);  // 100 transition + 4000, cut
  engine.submit(frame_of(4050, 1));
  auto composed = engine.compose_frame(30000);
  ASSERT_EQ(composed.size(), 4095u);
  EXPECT_EQ(composed[44].r, 0);  // 45 of the 100 transition points are left
  EXPECT_EQ(composed[45].r, 1);

  engine.submit(frame_of(5000, 1));
  composed = engine.compose_frame(30000);
  ASSERT_EQ(composed.size(), 4095u);
  EXPECT_EQ(composed.front().r, 1);
  EXPECT_EQ(composed.back().r, 4095);
}

TEST(PresentationEngineFrame, ComposesOnceAndRecomposesOnRateChange) {
  int calls = 0;
  TransitionFn counting = [&](const LaserPoint& a, const LaserPoint& b, std::uint32_t) {
    ++calls;
    return std::optional(std::vector<LaserPoint>{LaserPoint::blank_at(a.x, b.y)});
  };
  PresentationEngine engine(std::uint64_t{4095}, counting, LaserPoint{});
  EXPECT_TRUE(engine.compose_frame(30000).empty());  // nothing to show yet
  engine.submit(frame_of(3, 1));
  EXPECT_EQ(
      tags(std::vector<LaserPoint>(engine.compose_frame(30000).begin(), engine.compose_frame(30000).end())),
      (std::vector<std::uint16_t>{0, 1, 2, 3}));
  EXPECT_EQ(calls, 1);
  (void)engine.compose_frame(20000);
  EXPECT_EQ(calls, 2);

  PresentationEngine plain(std::uint64_t{4095}, kNoTransition, LaserPoint{});
  plain.submit(frame_of(3, 1));
  auto looped = plain.compose_frame(30000);  // the loop closes on the first point
  EXPECT_EQ(tags({looped.begin(), looped.end()}), (std::vector<std::uint16_t>{1, 2}));
  plain.submit(frame_of(3, 10));
  auto next = plain.compose_frame(30000);
  EXPECT_EQ(tags({next.begin(), next.end()}), (std::vector<std::uint16_t>{11, 12}));
}

std::vector<LaserPoint> coloured(std::initializer_list<std::uint16_t> reds) {
  std::vector<LaserPoint> out;
  for (std::uint16_t r : reds) out.push_back(lit(0.0f, 0.0f, r));
  return out;
}

TEST(ColorDelayLine, ShiftsColoursAcrossChunks) {
  ColorDelayLine line;
  line.resize(3);
  auto a = coloured({1, 2});
  auto b = coloured({3, 4});
  line.apply(a);
  line.apply(b);
  EXPECT_EQ(tags(a), (std::vector<std::uint16_t>{0, 0}));
  EXPECT_EQ(tags(b), (std::vector<std::uint16_t>{0, 1}));
  EXPECT_EQ(b[0].intensity, 0);  // black is all four levels
}

TEST(ColorDelayLine, GrowingInsertsBlackShrinkingSkipsTheOldest) {
  ColorDelayLine line;
  line.resize(2);
  auto a = coloured({1, 2, 3, 4});
  line.apply(a);
  EXPECT_EQ(tags(a), (std::vector<std::uint16_t>{0, 0, 1, 2}));
  line.resize(5);
  auto b = coloured({5, 6, 7, 8, 9, 10});
  line.apply(b);
  EXPECT_EQ(tags(b), (std::vector<std::uint16_t>{0, 0, 0, 3, 4, 5}));
  line.resize(2);  // queued: 6 7 8 9 10 -> 9 10
  auto c = coloured({11, 12, 13});
  line.apply(c);
  EXPECT_EQ(tags(c), (std::vector<std::uint16_t>{9, 10, 11}));
  line.blacken();
  auto d = coloured({14, 15, 16});
  line.apply(d);
  EXPECT_EQ(tags(d), (std::vector<std::uint16_t>{0, 0, 14}));
  EXPECT_EQ(d[0].x, 0.0f);  // positions untouched
}

TEST(ColorDelayLine, DelayPointsRoundUpExactly) {
  EXPECT_EQ(delay_points(100'000, 30000), 3u);
  EXPECT_EQ(delay_points(100'001, 30000), 4u);
  EXPECT_EQ(delay_points(0, 30000), 0u);
  EXPECT_EQ(delay_points(1'000'000, 0), 0u);
}

TEST(DefaultTransition, DwellTravelDwell) {
  const LaserPoint from = lit(-1.0f, 0.0f, 9);
  const LaserPoint to = lit(1.0f, 0.0f, 9);
  auto full = default_transition(from, to, 30000);
  ASSERT_EQ(full.size(), 3u + 64u + 12u);
  for (const LaserPoint& p : full) EXPECT_TRUE(p.is_blank());
  EXPECT_EQ(full[0].x, -1.0f);
  EXPECT_EQ(full.back().x, 1.0f);
  EXPECT_LT(full[3].x, full[4].x);  // eased travel moves forward
  EXPECT_EQ(default_transition(from, lit(-0.9f, 0.0f, 1), 30000).size(), 3u + 4u + 12u);
  EXPECT_EQ(default_transition(from, from, 30000).size(), 15u);  // no travel between one point
  EXPECT_EQ(default_transition(from, to, 0).size(), 64u);        // only travel at rate 0
  // At 25 kpps 100 us is 2.5 points: halves round away from zero.
  EXPECT_EQ(default_transition(from, from, 25000).size(), 3u + 10u);
}

}  // namespace presentation_engine_test
}  // namespace quorvexia::dac
