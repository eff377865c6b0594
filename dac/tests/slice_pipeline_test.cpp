#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "dac/presentation/slice_pipeline.hpp"
#include "support/points.hpp"

namespace quorvexia::dac {
namespace slice_pipeline_test {

using namespace std::chrono_literals;
using testing::frame_of;
using testing::lit;
using testing::tags;

// Counts calls and can poison points, to stand in for the safety filter.
struct RecordingFilter : OutputFilter {
  std::vector<FilterResetReason>* resets;
  std::vector<OutputFilterContext>* contexts;
  bool poison = false;
  RecordingFilter(std::vector<FilterResetReason>* r, std::vector<OutputFilterContext>* c)
      : resets(r), contexts(c) {}
  void reset(FilterResetReason reason) override { resets->push_back(reason); }
  void filter(std::span<LaserPoint> points, const OutputFilterContext& context) override {
    contexts->push_back(context);
    if (poison && !points.empty()) points[0].x = std::numeric_limits<float>::quiet_NaN();
  }
};

SlicePipelineSettings settings(IdlePosition idle = IdleCentre{}) {
  SlicePipelineSettings s;
  s.transition_fn = default_transition;
  s.idle_position = idle;
  s.initial_buffer = 8;
  s.startup_blank = 1ms;
  return s;
}

std::vector<LaserPoint> chunk(SlicePipeline& p, std::uint64_t n, bool armed, std::uint32_t pps = 30000) {
  auto out = p.produce_chunk(n, pps, armed);
  return {out.begin(), out.end()};
}

TEST(SlicePipeline, ChunksGrowTheBufferAndCacheUntilCommitted) {
  SlicePipeline p(settings());
  EXPECT_EQ(chunk(p, 20, true).size(), 20u);
  ASSERT_TRUE(p.cached_slice().has_value());
  EXPECT_EQ(p.cached_slice()->size(), 20u);
  p.commit_written(20, true);
  EXPECT_FALSE(p.cached_slice().has_value());
  (void)chunk(p, 5, true);
  EXPECT_TRUE(chunk(p, 0, true).empty());
  EXPECT_FALSE(p.cached_slice().has_value());  // n = 0 clears the cache
}

TEST(SlicePipeline, BeforeTheFirstFrameIdlePointsAndNoFilter) {
  std::vector<FilterResetReason> resets;
  std::vector<OutputFilterContext> contexts;
  auto s = settings(IdlePark{0.5f, -0.75f});
  s.output_filter = std::make_unique<RecordingFilter>(&resets, &contexts);
  SlicePipeline p(std::move(s));
  for (const LaserPoint& pt : chunk(p, 4, true)) EXPECT_EQ(pt, LaserPoint::blank_at(0.5f, -0.75f));
  EXPECT_TRUE(contexts.empty());
  p.submit_frame(frame_of(3, 1));
  const auto first = chunk(p, 2, true);
  EXPECT_EQ(first[0].r, 1);
  ASSERT_EQ(contexts.size(), 1u);
  EXPECT_FALSE(contexts[0].is_frame);
  EXPECT_FALSE(contexts[0].loops);
  EXPECT_EQ(contexts[0].pps, 30000u);
}

TEST(SlicePipeline, DisarmedChunksAreBlankAtTheParkPosition) {
  SlicePipeline p(settings(IdlePark{-0.25f, 0.5f}));
  p.submit_frame(frame_of(10, 1));
  p.arm_startup_blank(30000);
  for (const LaserPoint& pt : chunk(p, 6, false)) EXPECT_EQ(pt, LaserPoint::blank_at(-0.25f, 0.5f));
  EXPECT_EQ(p.startup_blank_remaining(), 30u);  // not consumed while disarmed

  SlicePipeline centre(settings());
  centre.submit_frame(frame_of(10, 1));
  for (const LaserPoint& pt : chunk(centre, 6, false)) EXPECT_EQ(pt, LaserPoint::blank_at(0.0f, 0.0f));
}

TEST(SlicePipeline, StartupBlankSpansChunks) {
  SlicePipeline p(settings());
  p.submit_frame(frame_of(40, 1));
  p.arm_startup_blank(20000);  // 1 ms at 20 kpps
  const auto a = chunk(p, 15, true, 20000);
  const auto b = chunk(p, 10, true, 20000);
  for (const LaserPoint& pt : a) EXPECT_TRUE(pt.is_blank());
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(b[i].is_blank()) << i;
  for (std::size_t i = 5; i < 10; ++i) EXPECT_FALSE(b[i].is_blank()) << i;
  EXPECT_EQ(b[0].x, (*frame_of(40, 1))[15].x);  // positions keep moving while blanked
}

TEST(SlicePipeline, ReconnectReplaysTheLastFrameWithBlackDelay) {
  std::vector<FilterResetReason> resets;
  std::vector<OutputFilterContext> contexts;
  auto s = settings();
  s.output_filter = std::make_unique<RecordingFilter>(&resets, &contexts);
  s.color_delay = 100us;  // 3 points at 30 kpps
  SlicePipeline p(std::move(s));
  p.submit_frame(frame_of(6, 1));
  (void)chunk(p, 4, true);
  p.on_reconnect(DacInfo{});
  EXPECT_FALSE(p.cached_slice().has_value());
  const auto replay = chunk(p, 6, true);
  EXPECT_EQ(replay[0].x, (*frame_of(6, 1))[0].x);  // from the frame's first point
  EXPECT_EQ(tags(replay), (std::vector<std::uint16_t>{0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(resets, (std::vector<FilterResetReason>{FilterResetReason::Reconnect}));
}

TEST(SlicePipeline, FramesForFrameSwapDevices) {
  std::vector<FilterResetReason> resets;
  std::vector<OutputFilterContext> contexts;
  auto s = settings();
  s.frame_capacity = 4095;
  s.output_filter = std::make_unique<RecordingFilter>(&resets, &contexts);
  SlicePipeline p(std::move(s));
  EXPECT_TRUE(p.produce_frame(30000, true).empty());
  EXPECT_FALSE(p.cached_slice().has_value());
  p.submit_frame(frame_of(100, 1));
  const auto frame = p.produce_frame(30000, false);
  ASSERT_FALSE(frame.empty());
  for (const LaserPoint& pt : frame) EXPECT_EQ(pt, LaserPoint::blank_at(0.0f, 0.0f));
  ASSERT_EQ(contexts.size(), 1u);
  EXPECT_TRUE(contexts[0].is_frame);
  EXPECT_TRUE(contexts[0].loops);
}

// No non-finite or off-field position reaches a driver, whatever produced it.
TEST(SlicePipeline, FinalClampKeepsPointsDrawable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto bad = std::make_shared<engine::LaserPoints>(engine::LaserPoints{
      lit(nan, 0.0f, 1), lit(0.0f, inf, 2), lit(-inf, 0.0f, 3), lit(1.5f, -2.0f, 4), lit(0.5f, 0.5f, 5)});
  TransitionFn wild = [](const LaserPoint&, const LaserPoint&, std::uint32_t) {
    return std::optional(
        std::vector<LaserPoint>{LaserPoint::blank_at(std::numeric_limits<float>::quiet_NaN(), 0.0f),
                                LaserPoint::blank_at(3.0f, 0.0f)});
  };
  for (bool with_filter : {false, true}) {
    std::vector<FilterResetReason> resets;
    std::vector<OutputFilterContext> contexts;
    auto s = settings(IdlePark{nan, 0.5f});  // a non-finite park counts as the centre
    s.transition_fn = wild;
    if (with_filter) {
      auto filter = std::make_unique<RecordingFilter>(&resets, &contexts);
      filter->poison = true;
      s.output_filter = std::move(filter);
    }
    SlicePipeline p(std::move(s));
    p.submit_frame(bad);
    const auto out = chunk(p, 14, true);
    ASSERT_EQ(out.size(), 14u);
    for (const LaserPoint& pt : out) {
      EXPECT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y));
      EXPECT_LE(std::fabs(pt.x), 1.0f);
      EXPECT_LE(std::fabs(pt.y), 1.0f);
    }
    // A point that could not be drawn became a blank point at the idle position.
    EXPECT_EQ(out[0], LaserPoint::blank_at(0.0f, 0.0f));
    EXPECT_EQ(out[1], LaserPoint::blank_at(0.0f, 0.0f));
    EXPECT_EQ(out[2], LaserPoint::blank_at(0.0f, 0.0f));
    EXPECT_EQ(out[3].x, 1.0f);
    EXPECT_EQ(out[3].y, -1.0f);
    EXPECT_EQ(out[3].r, 4);
    EXPECT_EQ(out[5], LaserPoint::blank_at(0.0f, 0.0f));  // the transition's NaN
    EXPECT_EQ(out[6].x, 1.0f);
  }
}

}  // namespace slice_pipeline_test
}  // namespace quorvexia::dac
