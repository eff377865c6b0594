#include <gtest/gtest.h>

#include <cmath>

#include "engine/clip_handler/compose.hpp"
#include "engine/graph/ops/duplicator.hpp"
#include "engine/tests/clip_handler_test_support.hpp"

namespace clip_handler_compose_test {

using namespace quorvexia::engine;
using namespace quorvexia::engine::clip_handler;
using namespace quorvexia::engine::clip_handler::fixtures;

AuthoredPoint lit(float x, float y, std::uint8_t r = 255, std::uint8_t g = 255, std::uint8_t b = 255) {
  return AuthoredPoint{x, y, r, g, b, false};
}

TEST(ClipCompose, OneOpaqueLayerIsSharedAndCounted) {
  ClipHandler clip = ClipHandler::make(clip_of({stream_layer(1)}));
  feed(clip, 1, run({lit(-0.5f, 0.0f), lit(0.5f, 0.0f)}));
  clip.process_tick(tick_at(0.0));
  ASSERT_TRUE(clip.frame());
  EXPECT_EQ(clip.frame().get(), clip.layer(1)->frame.get());
  EXPECT_EQ(clip.frame_counter(), 1u);
  EXPECT_EQ(clip.output_counter(), 1u);
  ASSERT_TRUE(clip.path_frame());
  ASSERT_TRUE(clip.point_frame());
  EXPECT_FALSE(clip.point_frame()->empty());
}

TEST(ClipCompose, OpacityDecidesBetweenSharingAndDimming) {
  struct Case {
    float opacity;
    bool shared;
  };
  for (const Case c : {Case{1.0f, true}, Case{0.99999994f, true}, Case{1.0000001f, false},
                       Case{0.9999f, false}, Case{0.5f, false}}) {
    ClipHandler clip = ClipHandler::make(clip_of({stream_layer(1, c.opacity)}));
    feed(clip, 1, run({lit(-0.5f, 0.0f, 255, 128, 1), lit(0.5f, 0.0f, 255, 128, 1)}));
    clip.process_tick(tick_at(0.0));
    ASSERT_TRUE(clip.frame()) << c.opacity;
    EXPECT_EQ(clip.frame().get() == clip.layer(1)->frame.get(), c.shared) << c.opacity;
    const AuthoredPoint& p = authored(*clip.frame()).points[0];
    if (c.opacity == 0.5f) {
      EXPECT_EQ(p.r, 128);
      EXPECT_EQ(p.g, 64);
      EXPECT_EQ(p.b, 1);
    } else if (!c.shared) {
      EXPECT_EQ(p.r, dim_channel(255, c.opacity));
      EXPECT_EQ(p.g, dim_channel(128, c.opacity));
    }
  }
}

TEST(ClipCompose, DimmingRoundsHalvesAwayAndKeepsBlankedPoints) {
  EXPECT_EQ(dim_channel(255, 0.5f), 128);
  EXPECT_EQ(dim_channel(1, 0.5f), 1);
  EXPECT_EQ(dim_channel(200, 0.0f), 0);
  EXPECT_EQ(dim_channel(200, 2.0f), 255);
  EXPECT_EQ(dim_channel(200, std::nanf("")), 0);
  FrameSegment run_segment{
      FrameSegment::Authored{{lit(0, 0, 100, 100, 100), AuthoredPoint{1, 1, 90, 90, 90, true}}}};
  dim_segment(run_segment, 0.3f);
  const auto& pts = std::get<FrameSegment::Authored>(run_segment.value).points;
  EXPECT_EQ(pts[0].r, 30);
  EXPECT_EQ(pts[1].r, 90);  // blanked: untouched
}

TEST(ClipCompose, OnlyMasksComposeToNothing) {
  ClipHandler clip = ClipHandler::make(clip_of({mask_layer(1, circle(0.5f))}));
  clip.process_tick(tick_at(0.0));
  EXPECT_FALSE(clip.frame());
  EXPECT_FALSE(clip.path_frame());
  EXPECT_FALSE(clip.point_frame());
  EXPECT_EQ(clip.frame_counter(), 0u);
  EXPECT_EQ(clip.output_counter(), 0u);
  EXPECT_FALSE(clip.evaluate_for_laser(LaserContext::member(0, 2), AudioTable{}, SpectrumTable{}));
}

TEST(ClipCompose, AMaskCutsOnlyWhatWasDrawnBeforeIt) {
  const auto line = run({lit(-1.0f, 0.0f), lit(-0.9f, 0.0f), lit(0.9f, 0.0f), lit(1.0f, 0.0f)});
  {
    ClipHandler clip = ClipHandler::make(clip_of({mask_layer(1, circle(0.5f)), stream_layer(2)}));
    feed(clip, 2, line);
    clip.process_tick(tick_at(0.0));
    ASSERT_TRUE(clip.frame());
    EXPECT_EQ(clip.frame().get(), clip.layer(2)->frame.get());
  }
  {
    ClipHandler clip = ClipHandler::make(clip_of({stream_layer(2), mask_layer(1, circle(0.5f))}));
    feed(clip, 2, line);
    clip.process_tick(tick_at(0.0));
    ASSERT_TRUE(clip.frame());
    // Outside the circle the run's points are blanked; the frame is present.
    for (const AuthoredPoint& p : authored(*clip.frame()).points) EXPECT_TRUE(p.blanked);
    EXPECT_EQ(clip.frame_counter(), 1u);
  }
  {
    // A faint mask takes no part.
    ClipHandler clip = ClipHandler::make(clip_of({stream_layer(2), mask_layer(1, circle(0.5f), 0.00005f)}));
    feed(clip, 2, line);
    clip.process_tick(tick_at(0.0));
    EXPECT_EQ(clip.frame().get(), clip.layer(2)->frame.get());
  }
}

TEST(ClipCompose, AParkedBeamKeepsItsFrameButDrawsNothing) {
  struct Case {
    float spread;
    bool drawn;
  };
  for (const Case c : {Case{0.00005f, false}, Case{0.0002f, true}}) {
    ClipHandler clip = ClipHandler::make(clip_of({stream_layer(1)}));
    feed(clip, 1, run({lit(0.2f, 0.2f), lit(0.2f + c.spread, 0.2f), lit(0.2f, 0.2f - c.spread)}));
    clip.process_tick(tick_at(0.0));
    ASSERT_TRUE(clip.frame());
    EXPECT_FALSE(clip.frame()->empty());
    EXPECT_EQ(!clip.point_frame()->empty(), c.drawn) << c.spread;
    EXPECT_EQ(!clip.path_frame()->empty(), c.drawn) << c.spread;
    EXPECT_EQ(!clip.layer(1)->point_frame->empty(), c.drawn) << c.spread;
  }
}

TEST(ClipCompose, HiddenLayersTickButDrawNothing) {
  ClipHandler clip = ClipHandler::make(clip_of({stream_layer(1, 1.0f, false), stream_layer(2, 0.00005f)}));
  feed(clip, 1, run({lit(-0.5f, 0.0f), lit(0.5f, 0.0f)}));
  feed(clip, 2, run({lit(-0.5f, 0.1f, 200, 200, 200), lit(0.5f, 0.1f, 200, 200, 200)}));
  clip.process_tick(tick_at(0.0));
  EXPECT_TRUE(clip.layer(1)->frame);
  ASSERT_TRUE(clip.frame());
  ASSERT_EQ(clip.frame()->size(), 1u);
  EXPECT_EQ(authored(*clip.frame()).points[0].r, 0);  // 200 × 0.00005 rounds to 0
}

// A composed frame is written into an earlier one that nobody holds any
// more, never into one a reader still holds.
TEST(ClipCompose, ComposedFramesReuseOnlyFramesNobodyHolds) {
  ClipHandler clip = ClipHandler::make(clip_of({stream_layer(1, 0.5f)}));
  const auto tick = [&](double t, std::uint8_t r) {
    feed(clip, 1, run({lit(-0.5f, 0.0f, r, r, r), lit(0.5f, 0.0f, r, r, r)}));
    clip.process_tick(tick_at(t));
    return clip.frame();
  };
  const FrameGraph* first = tick(0.0, 200).get();
  tick(0.1, 200);  // the clip held the first until this tick replaced it
  const auto held = tick(0.2, 100);
  EXPECT_EQ(held.get(), first);
  tick(0.3, 40);
  EXPECT_NE(tick(0.4, 40).get(), held.get());
  EXPECT_EQ(authored(*held).points[0].r, 50);
  EXPECT_EQ(authored(*clip.frame()).points[0].r, 20);
}

TEST(ClipCompose, PerLaserFramesAreDimmedAndLeaveTheTicksFrame) {
  ClipHandler clip = ClipHandler::make(clip_of({stream_layer(1, 0.5f)}));
  feed(clip, 1, run({lit(-0.5f, 0.0f, 255, 128, 1), lit(0.5f, 0.0f, 255, 128, 1)}));
  clip.process_tick(tick_at(0.0));
  const auto tick_frame = clip.frame();
  for (std::uint32_t i = 0; i < 2; ++i) {
    std::optional<FrameGraph> f =
        clip.evaluate_for_laser(LaserContext::member(i, 2), AudioTable{}, SpectrumTable{});
    ASSERT_TRUE(f);
    EXPECT_EQ(authored(*f).points[0].r, 128);
    EXPECT_EQ(authored(*f).points[0].g, 64);
  }
  EXPECT_EQ(clip.frame(), tick_frame);
  EXPECT_EQ(clip.frame_counter(), 1u);
}

TEST(ClipCompose, ComposedFrameStaysWithinThePointBudget) {
  MaskScratch scratch;
  FrameGraph spare;
  FrameGraph out;
  Composition c(scratch, spare, out);
  FrameGraph big{
      FrameSegment{FrameSegment::Authored{std::vector<AuthoredPoint>(graph::kFramePointBudget - 10)}}};
  c.add_layer(big, 1.0f);
  c.add_layer(FrameGraph{FrameSegment{FrameSegment::Authored{std::vector<AuthoredPoint>(100)}}}, 0.5f);
  bool warned = false;
  ASSERT_TRUE(c.finish(&warned));
  EXPECT_EQ(out.size(), 1u);
  EXPECT_TRUE(warned);
}

}  // namespace clip_handler_compose_test
