// Gesture tokens and the active area, stepped in the harness with real
// widgets: a drag is one gesture per press, typing into one field is one
// gesture until the focus leaves it.

#include <gtest/gtest.h>

#include "app/shell/rendering/active_area.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace quorvexia::app::test {
namespace {

namespace toolkit = ui::toolkit;
using toolkit::Rect;
using toolkit::Sense;
using toolkit::Vec2;

const Rect kSliderA{{10, 10}, {110, 30}};
const Rect kSliderB{{10, 50}, {110, 70}};
const Rect kFieldA{{200, 10}, {300, 30}};
const Rect kFieldB{{200, 50}, {300, 70}};

// Draws two sliders and two text fields, then reads the token as the frame
// ends (what an edit sent this frame carries).
struct Panel {
  toolkit::UiHarness h;
  toolkit::Id window = kMainWindow;
  bool hold_focus = false;

  std::optional<std::uint64_t> step() {
    std::optional<std::uint64_t> token;
    h.step([&](toolkit::Ui& ui) {
      ui.interact(kSliderA, toolkit::Id::of("slider_a"), Sense::drag());
      ui.interact(kSliderB, toolkit::Id::of("slider_b"), Sense::drag());
      ui.interact(kFieldA, toolkit::Id::of("field_a"), Sense::click().focusable());
      ui.interact(kFieldB, toolkit::Id::of("field_b"), Sense::click().focusable());
      if (hold_focus) ui.request_focus(toolkit::Id::of("field_a"));
      token = active_gesture_token(ui, window);
    });
    return token;
  }
  // Presses at `from`, drags to `to` over a few frames; the tokens seen.
  std::vector<std::optional<std::uint64_t>> drag(Vec2 from, Vec2 to) {
    std::vector<std::optional<std::uint64_t>> tokens;
    h.pointer_to(from);
    h.press();
    tokens.push_back(step());
    for (int i = 1; i <= 3; ++i) {
      h.pointer_to(from + (to - from) * (i / 3.0f));
      tokens.push_back(step());
    }
    h.release();
    step();
    return tokens;
  }
  void click(Vec2 at) {
    h.pointer_to(at);
    h.press();
    step();
    h.release();
    step();
  }
};

TEST(GestureToken, EachPressOfADragIsItsOwnGesture) {
  Panel p;
  EXPECT_FALSE(p.step());
  const auto first = p.drag({20, 20}, {80, 20});
  const auto second = p.drag({20, 20}, {80, 20});
  // Frames after the drag began share one token.
  ASSERT_TRUE(first.back() && second.back());
  EXPECT_EQ(first[2], first[3]);
  EXPECT_EQ(second[2], second[3]);
  EXPECT_NE(first.back(), second.back());
  EXPECT_FALSE(p.step());
}

TEST(GestureToken, TypingIntoOneFieldIsOneGestureUntilTheFocusLeaves) {
  Panel p;
  p.click({250, 20});
  std::set<std::uint64_t> typing;
  for (int i = 0; i < 5; ++i) {
    p.h.type("a");
    const auto token = p.step();
    ASSERT_TRUE(token);
    typing.insert(*token);
  }
  EXPECT_EQ(typing.size(), 1u);
  p.click({250, 60});
  const auto other = p.step();
  p.click({250, 20});
  const auto back = p.step();
  ASSERT_TRUE(other && back);
  EXPECT_NE(*other, *typing.begin());
  EXPECT_NE(*back, *typing.begin());
}

TEST(GestureToken, ADragWinsOverKeyboardFocus) {
  Panel p;
  p.hold_focus = true;  // field A keeps the keyboard focus throughout
  const auto typing = p.step();
  const auto dragging = p.drag({20, 60}, {90, 60});
  const auto after = p.step();
  ASSERT_TRUE(typing && dragging[2] && after);
  EXPECT_EQ(dragging[2], dragging[3]);
  EXPECT_NE(*dragging[3], *typing);
  // Back to the focused field: a new stretch of typing, not the old one.
  EXPECT_NE(*after, *dragging[3]);
  EXPECT_NE(*after, *typing);
}

TEST(GestureToken, TwoWindowsNumberTheirGesturesSeparately) {
  // Two drags drawn in the main window, then one in a detached window.
  Panel p;
  const auto main_first = p.drag({20, 20}, {80, 20}).back();
  const auto main_second = p.drag({20, 20}, {80, 20}).back();
  p.window = toolkit::Id::of("detached_window").with("beam_view");
  const auto detached_first = p.drag({20, 20}, {80, 20}).back();
  ASSERT_TRUE(main_first && main_second && detached_first);
  // The detached window's first gesture is numbered as a first gesture,
  // whatever the main window counted.
  EXPECT_EQ(*detached_first, *main_first);
  EXPECT_NE(*detached_first, *main_second);
}

TEST(ActiveArea, FollowsTheWorkspaceTabAfterTheFirstCall) {
  toolkit::UiHarness h;
  struct Step {
    WorkspaceTab tab;
    ActiveArea area;
  };
  const Step steps[] = {
      {WorkspaceTab::Library, ActiveArea::ClipDeck},  // first call: only remembered
      {WorkspaceTab::Cues, ActiveArea::Workspace},
      {WorkspaceTab::Timeline, ActiveArea::Timeline},
      {WorkspaceTab::Timeline, ActiveArea::Timeline},
      {WorkspaceTab::ClipEditor, ActiveArea::Workspace},
  };
  for (const Step& s : steps) {
    h.step([&](toolkit::Ui& ui) {
      sync_active_area_with_workspace_tab(ui, s.tab);
      EXPECT_EQ(active_area::get(ui), s.area) << wire_name(s.tab);
    });
  }
}

TEST(ActiveArea, APressInsideARectangleEdgesIncludedSetsTheArea) {
  toolkit::UiHarness h;
  const Rect deck{{0, 0}, {100, 100}};
  const std::pair<Vec2, ActiveArea> presses[] = {
      {{100, 100}, ActiveArea::ClipDeck}, {{101, 50}, ActiveArea::Workspace}, {{0, 0}, ActiveArea::ClipDeck}};
  for (const auto& [at, expected] : presses) {
    h.step([](toolkit::Ui& ui) { active_area::set(ui, ActiveArea::Workspace); });
    h.pointer_to(at);
    h.press();
    h.step([&](toolkit::Ui& ui) { active_area::set_on_click_in(ui, deck, ActiveArea::ClipDeck); });
    h.release();
    h.step([&](toolkit::Ui& ui) { EXPECT_EQ(active_area::get(ui), expected) << at.x << "," << at.y; });
  }
}

}  // namespace
}  // namespace quorvexia::app::test
