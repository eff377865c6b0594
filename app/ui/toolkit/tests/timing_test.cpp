#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/toolkit/cache/frame_cache.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "app/ui/toolkit/timing/animate.hpp"
#include "app/ui/toolkit/timing/repaint.hpp"

namespace quorvexia::app::ui::toolkit {
namespace {

using std::chrono::milliseconds;

TEST(RepaintScheduler, EarliestRequestWins) {
  RepaintScheduler s;
  const TimePoint t0 = TimePoint{} + std::chrono::seconds(10);
  s.begin_frame(t0);
  EXPECT_EQ(s.next_frame_at(), std::nullopt);
  s.request_repaint_after(milliseconds(100));
  s.request_repaint_after(milliseconds(30));
  s.request_repaint_after(milliseconds(50));
  EXPECT_EQ(s.next_frame_at(), t0 + milliseconds(30));
  EXPECT_FALSE(s.frame_due(t0 + milliseconds(29)));
  EXPECT_TRUE(s.frame_due(t0 + milliseconds(30)));
  s.begin_frame(t0 + milliseconds(30));
  // The later requests were covered by the frame that was drawn.
  EXPECT_EQ(s.next_frame_at(), std::nullopt);
}

TEST(RepaintScheduler, InputDrawsExactlyTwoMoreFrames) {
  RepaintScheduler s;
  TimePoint now = TimePoint{} + std::chrono::seconds(1);
  s.begin_frame(now);
  now += milliseconds(500);
  s.note_input(now);
  int frames = 0;
  while (s.frame_due(now) && frames < 10) {
    s.begin_frame(now);
    ++frames;
    now += milliseconds(16);
  }
  EXPECT_EQ(frames, RepaintScheduler::kFramesAfterInput);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(s.next_frame_at(), std::nullopt);
  EXPECT_EQ(s.last_input(), TimePoint{} + milliseconds(1500));
}

TEST(Animate, BoolReachesOneOnTheSixthFrameAndRepaintsOnlyWhileMoving) {
  UiHarness h;  // 60 Hz
  const Id id = Id::of("timing_test_fade");
  std::vector<float> values;
  std::vector<bool> repaints;
  for (int frame = 0; frame <= 8; ++frame) {
    h.step([&](Ui& ui) {
      values.push_back(animate_bool(ui, id, frame >= 1, 0.1));
      repaints.push_back(ui.repaint().next_frame_at().has_value());
    });
  }
  EXPECT_EQ(values[0], 0.0f);
  for (int frame = 1; frame < 6; ++frame) {
    EXPECT_GT(values[frame], values[frame - 1]) << frame;
    EXPECT_LT(values[frame], 1.0f) << frame;
    EXPECT_TRUE(repaints[frame]) << frame;
  }
  for (int frame = 6; frame <= 8; ++frame) {
    EXPECT_EQ(values[frame], 1.0f) << frame;
    EXPECT_FALSE(repaints[frame]) << frame;
  }
  EXPECT_FALSE(repaints[0]);
}

TEST(Animate, ValueRetargetsFromWhereItIs) {
  UiHarness h;
  const Id id = Id::of("timing_test_width");
  float v = 0;
  h.step([&](Ui& ui) { v = animate_value(ui, id, 100.0f, 0.1); });
  EXPECT_EQ(v, 100.0f);
  for (int i = 0; i < 3; ++i) h.step([&](Ui& ui) { v = animate_value(ui, id, 200.0f, 0.1); });
  EXPECT_GT(v, 100.0f);
  EXPECT_LT(v, 200.0f);
  const float midway = v;
  h.step([&](Ui& ui) { v = animate_value(ui, id, 0.0f, 0.1); });
  EXPECT_LT(v, midway);
  EXPECT_GT(v, 0.0f);
  for (int i = 0; i < 6; ++i) h.step([&](Ui& ui) { v = animate_value(ui, id, 0.0f, 0.1); });
  EXPECT_EQ(v, 0.0f);
}

TEST(FrameCache, KeepsUsedEntriesAndDropsUnusedOnes) {
  FrameCache<std::string, int> cache(3);
  int made = 0;
  auto make = [&] { return ++made; };
  for (int frame = 0; frame < 10; ++frame) {
    EXPECT_EQ(cache.get_or_insert_with("every frame", make), 1);
    if (frame == 0) cache.get_or_insert_with("once", make);
    cache.end_frame();
    // Used in frame 0, then unused in frames 1, 2 and 3: gone after frame 3.
    EXPECT_EQ(cache.contains("once"), frame < 3) << frame;
  }
  EXPECT_EQ(made, 2);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.get("once"), nullptr);
}

}  // namespace
}  // namespace quorvexia::app::ui::toolkit
