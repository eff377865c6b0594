#include "engine/input/svg_sequence_handler.hpp"

#include <gtest/gtest.h>

namespace quorvexia::engine::input {
namespace input_svg_sequence_handler_test {

TEST(InputSequenceHandler, FinishedPlayOnceRunsHoldTheirEndFrameOrShowNothing) {
  SvgContent a, b;
  a.paths.push_back(SvgPath{{{0, 0}, {1, 0}}, {255, 0, 0}});
  a.total_length = 1.0f;
  b.paths.push_back(SvgPath{{{0, 0}, {0, 1}}, {0, 255, 0}});
  b.total_length = 1.0f;
  PlaybackState backwards(std::nullopt, -1.0f);
  backwards.set_mode(PlaybackState::Mode::PlayOnceHold);
  SvgSequenceHandler hold({a, b}, backwards, clip::ResolutionSetting::Low);
  hold.generate_path_frame(50.0f);  // runs off the start at once
  ASSERT_TRUE(hold.playback().finished());
  EXPECT_EQ(hold.generate_path_frame(50.0f)->front().points.front().r, 255);  // first frame

  PlaybackState once(std::nullopt, -1.0f);
  once.set_mode(PlaybackState::Mode::PlayOnceClear);
  SvgSequenceHandler clear({a, b}, once, clip::ResolutionSetting::Low);
  clear.generate_path_frame(50.0f);
  EXPECT_TRUE(clear.generate_path_frame(50.0f)->empty());
  EXPECT_EQ(hold.get_path_frame_at(1)->front().points.size(), 33u);  // budget 32 over length 1
}

TEST(InputSequenceHandler, WithoutTheFrameCacheOnlyTheLastFrameIsKept) {
  SvgContent a;
  a.paths.push_back(SvgPath{{{0, 0}, {1, 0}}, {255, 0, 0}});
  a.total_length = 1.0f;
  SvgSequenceHandler h({a, a}, PlaybackState(std::nullopt, 1.0f), clip::ResolutionSetting::High);
  const SharedPathFrame cached = h.get_path_frame_at(0);
  EXPECT_EQ(h.get_path_frame_at(0), cached);
  h.set_resolution(clip::ResolutionSetting::Low);
  EXPECT_NE(h.get_path_frame_at(0), cached);
  h.keep_last_frame_only();
  EXPECT_EQ(h.cache().slot_count(), 0u);
  const SharedPathFrame f0 = h.get_path_frame_at(0);
  EXPECT_EQ(h.get_path_frame_at(0), f0);
  h.get_path_frame_at(1);
  EXPECT_NE(h.get_path_frame_at(0), f0);  // sampled anew
  EXPECT_FALSE(f0->empty());              // a frame handed out stays valid
}

}  // namespace input_svg_sequence_handler_test
}  // namespace quorvexia::engine::input
