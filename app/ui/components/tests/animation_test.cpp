// Tween and spring driven by the harness's injected clock: values frame by
// frame, repaint requests, time caps and reversals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/ui/components/spring.hpp"
#include "app/ui/components/tween.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace animation_test {

namespace tk = quorvexia::app::ui::toolkit;
namespace ui = quorvexia::app::ui;
namespace tween = quorvexia::app::ui::tween;
namespace spring = quorvexia::app::ui::spring;

const tk::Id kId = tk::Id::of("animation_test");

// Whether a frame was asked for right away by the last frame.
bool repaint_asked(tk::UiHarness& h) {
  const auto at = h.ui().repaint().next_frame_at();
  return at && *at <= h.ui().now();
}

struct Step {
  float value = 0.0f;
  bool repaint = false;
};

Step tween_frame(tk::UiHarness& h, float target) {
  Step s;
  h.step([&](tk::Ui& u) { s.value = tween::animate_tween(u, kId, target); });
  s.repaint = repaint_asked(h);
  return s;
}

TEST(Tween, FirstCallReturnsTheTargetWithoutARepaint) {
  tk::UiHarness h;
  const Step s = tween_frame(h, 0.7f);
  EXPECT_EQ(s.value, 0.7f);
  EXPECT_FALSE(s.repaint);
}

TEST(Tween, SmallChangesAreIgnored) {
  tk::UiHarness h;
  tween_frame(h, 1.0f);
  const Step s = tween_frame(h, 1.0005f);
  EXPECT_EQ(s.value, 1.0f);
  EXPECT_FALSE(s.repaint);
}

TEST(Tween, LandsOnTheSixthFrameAtSixtyAndTheFirstAtTen) {
  struct Case {
    double step;
    int frames;
  };
  for (const Case c : {Case{1.0 / 60.0, 6}, Case{0.1, 1}}) {
    tk::UiHarness h({.time_step = c.step});
    tween_frame(h, 0.0f);
    std::vector<Step> steps;
    for (int i = 0; i < c.frames + 1; ++i) steps.push_back(tween_frame(h, 1.0f));
    for (int i = 0; i < c.frames - 1; ++i) {
      EXPECT_LT(steps[i].value, 1.0f) << c.step << " frame " << i + 1;
      EXPECT_TRUE(steps[i].repaint);
      if (i > 0) {
        EXPECT_GT(steps[i].value, steps[i - 1].value);
      }
    }
    EXPECT_EQ(steps[c.frames - 1].value, 1.0f) << c.step;
    EXPECT_FALSE(steps[c.frames - 1].repaint);
    EXPECT_EQ(steps[c.frames].value, 1.0f);
    EXPECT_FALSE(steps[c.frames].repaint);
  }
}

TEST(Tween, ARetargetContinuesFromTheShownValue) {
  tk::UiHarness h;
  tween_frame(h, 0.0f);
  tween_frame(h, 1.0f);
  const float mid = tween_frame(h, 1.0f).value;
  const Step back = tween_frame(h, 0.0f);
  EXPECT_LT(back.value, mid);
  EXPECT_GT(back.value, 0.0f);  // no jump to the new target
  EXPECT_NEAR(back.value, mid * std::exp2(-10.0f * (1.0f / 60.0f) / 0.1f), 1e-3f);
}

std::vector<float> spring_frames(tk::UiHarness& h, bool on, int n, std::vector<bool>* repaints = nullptr) {
  std::vector<float> out;
  for (int i = 0; i < n; ++i) {
    h.step([&](tk::Ui& u) { out.push_back(spring::animate_bool_spring(u, kId, on, spring::kStandard)); });
    if (repaints) repaints->push_back(repaint_asked(h));
  }
  return out;
}

TEST(Spring, FirstCallRestsOnTheTarget) {
  for (bool on : {false, true}) {
    tk::UiHarness h;
    std::vector<bool> repaints;
    EXPECT_EQ(spring_frames(h, on, 1, &repaints).front(), on ? 1.0f : 0.0f);
    EXPECT_FALSE(repaints.front());
  }
}

TEST(Spring, OpensAlongTheCriticallyDampedCurveAndSnapsOnFrame31) {
  tk::UiHarness h;
  spring_frames(h, false, 1);
  std::vector<bool> repaints;
  const std::vector<float> v = spring_frames(h, true, 40, &repaints);
  const float expected[] = {0.11f, 0.27f, 0.42f, 0.56f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], expected[i], 0.01f) << i;
  for (int i = 1; i < 30; ++i) {
    EXPECT_GE(v[i], v[i - 1]);
    EXPECT_LE(v[i], 1.0f);
  }
  EXPECT_LT(v[29], 1.0f);
  EXPECT_TRUE(repaints[29]);
  EXPECT_EQ(v[30], 1.0f);  // frame 31 after the toggle
  EXPECT_FALSE(repaints[30]);
  EXPECT_EQ(v[39], 1.0f);
  EXPECT_FALSE(repaints[39]);
}

TEST(Spring, AReversalContinuesFromPositionAndSpeed) {
  tk::UiHarness h;
  spring_frames(h, false, 1);
  const std::vector<float> up = spring_frames(h, true, 5);
  const std::vector<float> down = spring_frames(h, false, 3);
  // Still moving up for a moment (its speed carries it), then back down.
  EXPECT_GT(down[0], up.back() - 0.05f);
  EXPECT_LT(std::abs(down[0] - up.back()), 0.1f);
  EXPECT_LT(down[2], down[0]);
}

TEST(Spring, SecondCallInOneFrameReturnsTheSameValueAndStillAsks) {
  tk::UiHarness h;
  spring_frames(h, false, 1);
  float a = 0, b = 0;
  h.step([&](tk::Ui& u) {
    a = spring::animate_bool_spring(u, kId, true, spring::kStandard);
    u.repaint().begin_frame(u.now());  // forget the first call's request
    b = spring::animate_bool_spring(u, kId, true, spring::kStandard);
  });
  EXPECT_EQ(a, b);
  EXPECT_TRUE(repaint_asked(h));
}

TEST(Spring, StepWithinTheThresholdLandsExactly) {
  for (float h : {0.0f, 1.0f / 60.0f, 5.0f}) {
    ui::Spring s{0.998f, 0.001f};
    EXPECT_TRUE(s.step(1.0f, h, spring::kStandard, spring::kStandardThreshold));
    EXPECT_EQ(s.position, 1.0f);
    EXPECT_EQ(s.velocity, 0.0f);
  }
  ui::Spring moving{0.0f, 0.0f};
  EXPECT_FALSE(moving.step(10.0f, 1.0f / 60.0f, spring::kReorder, spring::kReorderThreshold));
  // The new velocity moves the position.
  EXPECT_FLOAT_EQ(moving.velocity, 322.27286f * 10.0f / 60.0f);
  EXPECT_FLOAT_EQ(moving.position, moving.velocity / 60.0f);
}

TEST(Spring, ALongGapAdvancesByTheCapOnly) {
  // Toggled after a stall of 5 s, the spring moves as far as in one frame of 0.1 s.
  tk::UiHarness stalled;
  spring_frames(stalled, false, 1);
  stalled.advance(5.0);
  const float after_stall = spring_frames(stalled, true, 1).front();
  tk::UiHarness slow({.time_step = 0.1});
  spring_frames(slow, false, 1);
  const float one_slow_frame = spring_frames(slow, true, 1).front();
  EXPECT_LT(after_stall, 1.0f);
  EXPECT_GT(after_stall, 0.5f);
  EXPECT_FLOAT_EQ(after_stall, one_slow_frame);
}

TEST(Spring, ConfigurationsFollowFromResponseTimeAndDampingRatio) {
  const float two_pi = 2.0f * 3.14159265358979f;
  const float w_standard = two_pi / 0.25f;
  EXPECT_EQ(spring::kStandard.stiffness, w_standard * w_standard);
  EXPECT_EQ(spring::kStandard.damping, 2.0f * w_standard);
  const float w_reorder = two_pi / 0.35f;
  EXPECT_EQ(spring::kReorder.stiffness, w_reorder * w_reorder);
  EXPECT_EQ(spring::kReorder.damping, 2.0f * 0.85f * w_reorder);
}

}  // namespace animation_test
