#include "engine/input/playback.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "engine/input/ilda_handler.hpp"

namespace quorvexia::engine::input {
namespace input_playback_test {

using Mode = PlaybackState::Mode;

PlaybackState state(std::optional<float> rate, float speed, Mode mode, double position = 0.0) {
  PlaybackState s(rate, speed);
  s.set_mode(mode);
  s.set_position(position);
  return s;
}

TEST(InputPlayback, LoopAdvancesByFrameRateOverTickRate) {
  PlaybackState s(25.0f, 1.0f);
  s.tick(10, 50.0f);
  EXPECT_EQ(s.position(), 0.5);
  for (int i = 1; i < 20; ++i) s.tick(10, 50.0f);
  EXPECT_EQ(s.position(), 0.0);
  EXPECT_EQ(s.loop_count(), 1u);

  PlaybackState still(25.0f, 1.0f);
  still.tick(10, 0.0f);
  EXPECT_EQ(still.position(), 0.0);

  PlaybackState per_tick = state(std::nullopt, 2.0f, Mode::Loop, 4.0);
  per_tick.tick(5, 50.0f);
  EXPECT_EQ(per_tick.position(), 1.0);
  EXPECT_EQ(per_tick.loop_count(), 1u);
}

TEST(InputPlayback, BounceReflectsAndFlipsDirection) {
  PlaybackState s = state(25.0f, 1.0f, Mode::Bounce, 3.8);
  s.tick(5, 50.0f);  // +0.5
  EXPECT_NEAR(s.position(), 3.7, 1e-12);
  EXPECT_EQ(s.direction(), -1.0f);
  EXPECT_EQ(s.current_frame_index(5), 4u);  // rounded with a frame rate
}

TEST(InputPlayback, HugeAndNonFiniteSpeedsEndAtOnce) {
  // A remainder instead of repeated steps: an astronomically large advance
  // lands in range, and an infinite one restarts at 0.
  PlaybackState loop = state(std::nullopt, 1e30f, Mode::Loop);
  loop.tick(7, 50.0f);
  EXPECT_GE(loop.position(), 0.0);
  EXPECT_LT(loop.position(), 7.0);
  EXPECT_EQ(loop.loop_count(), 1u);

  PlaybackState bounce = state(25.0f, 3e38f, Mode::Bounce);
  bounce.tick(5, 1e-30f);  // infinite advance
  EXPECT_EQ(bounce.position(), 0.0);
  for (float speed : {1e30f, -1e30f, 12345.5f}) {
    PlaybackState b = state(25.0f, speed, Mode::Bounce, 1.0);
    b.tick(5, 25.0f);
    EXPECT_GE(b.position(), 0.0) << speed;
    EXPECT_LE(b.position(), 4.0) << speed;
  }
  // Ordinary multi-reflection advances match step-by-step reflection:
  // 1 + 9 = 10 -> 8 - 10 = -2 -> 2, two flips.
  PlaybackState two = state(25.0f, 9.0f, Mode::Bounce, 1.0);
  two.tick(5, 25.0f);
  EXPECT_EQ(two.position(), 2.0);
  EXPECT_EQ(two.direction(), 1.0f);
  // 1 + 5 = 6 -> 8 - 6 = 2, one flip.
  PlaybackState one = state(25.0f, 5.0f, Mode::Bounce, 1.0);
  one.tick(5, 25.0f);
  EXPECT_EQ(one.position(), 2.0);
  EXPECT_EQ(one.direction(), -1.0f);

  PlaybackState random = state(std::nullopt, std::numeric_limits<float>::infinity(), Mode::Random);
  random.tick(5, 50.0f);
  EXPECT_EQ(random.position(), 0.0);
}

TEST(InputPlayback, PlayOnceModesFinishAtTheEnds) {
  PlaybackState hold = state(25.0f, 1.0f, Mode::PlayOnceHold, 4.6);
  hold.tick(5, 50.0f);
  EXPECT_TRUE(hold.finished());
  EXPECT_EQ(hold.position(), 4.0);

  PlaybackState single = state(std::nullopt, 1.0f, Mode::PlayOnceClear);
  single.tick(1, 50.0f);
  EXPECT_TRUE(single.finished());
  EXPECT_EQ(single.position(), 0.0);
  single.set_mode(Mode::Loop);
  EXPECT_FALSE(single.finished());
}

TEST(InputPlayback, RandomFramesDependOnTheSlotOnly) {
  PlaybackState a = state(std::nullopt, 0.1f, Mode::Random, 2.0);
  a.tick(10, 50.0f);  // 2.1: slot 2
  const std::uint64_t frame = a.random_frame();
  a.set_position(2.8);
  a.tick(10, 50.0f);  // 2.9: same slot, no new draw
  EXPECT_EQ(a.random_frame(), frame);
  PlaybackState b = state(std::nullopt, 0.5f, Mode::Random, 2.0);
  b.tick(10, 50.0f);
  EXPECT_EQ(b.random_frame(), frame);
  EXPECT_EQ(b.current_frame_index(10), frame);
}

TEST(InputPlayback, TimecodeLock) {
  PlaybackState s(30.0f, 1.0f);
  s.set_locked_position(100, 50.0, 25.0);
  EXPECT_EQ(s.position(), 60.0);
  EXPECT_TRUE(s.locked());
  s.tick(100, 50.0f);  // locked: ticks do not move it
  EXPECT_EQ(s.position(), 60.0);
  s.set_locked_position(50, 50.0, 25.0);  // 60 mod 50
  EXPECT_EQ(s.position(), 10.0);

  PlaybackState bounce = state(30.0f, 1.0f, Mode::Bounce);
  bounce.set_locked_position(50, 50.0, 25.0);  // 60 in a period of 98: 98 - 60
  EXPECT_EQ(bounce.position(), 38.0);
  PlaybackState once = state(30.0f, 1.0f, Mode::PlayOnceHold);
  once.set_locked_position(50, 50.0, 25.0);
  EXPECT_TRUE(once.finished());
  EXPECT_EQ(once.position(), 49.0);
  s.unlock();
  s.tick(50, 30.0f);
  EXPECT_EQ(s.position(), 11.0);
}

TEST(InputPlayback, SeekRewindAndModeChanges) {
  PlaybackState s = state(25.0f, 1.0f, Mode::Bounce, 2.6);
  s.set_direction(-1.0f);
  s.set_mode(Mode::Loop);
  EXPECT_EQ(s.position(), 3.0);
  EXPECT_EQ(s.direction(), 1.0f);
  s.seek(99, 10);
  EXPECT_EQ(s.position(), 9.0);
  EXPECT_EQ(s.current_frame_index(10), 9u);
  s.rewind();
  EXPECT_EQ(s.position(), 0.0);
}

TEST(InputIldaHandler, FinishedRunsShowTheirEndFrameOrNothing) {
  IldaHandler h{{{AuthoredPoint{0.1f, 0, 1, 1, 1, false}}, {AuthoredPoint{0.2f, 0, 1, 1, 1, false}}},
                PlaybackState(std::nullopt, 1.0f)};
  h.playback.set_mode(PlaybackState::Mode::PlayOnceHold);
  EXPECT_EQ(h.generate_authored_frame(50.0f)[0].x, 0.2f);  // 0 -> 1
  EXPECT_EQ(h.generate_authored_frame(50.0f)[0].x, 0.2f);  // 2: finished, holds the last frame
  EXPECT_TRUE(h.playback.finished());
  h.playback.set_speed(-1.0f);
  EXPECT_EQ(h.generate_authored_frame(50.0f)[0].x, 0.1f);  // backwards: holds the first
  h.playback.set_mode(PlaybackState::Mode::PlayOnceClear);
  h.playback.set_position(1.0);
  h.playback.set_speed(1.0f);
  h.generate_authored_frame(50.0f);
  EXPECT_TRUE(h.generate_authored_frame(50.0f).empty());
  EXPECT_TRUE((IldaHandler{{}, PlaybackState(std::nullopt, 1.0f)}.generate_authored_frame(50.0f).empty()));
}

}  // namespace input_playback_test
}  // namespace quorvexia::engine::input
