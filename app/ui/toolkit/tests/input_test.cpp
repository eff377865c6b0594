#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/toolkit/testing/harness.hpp"

namespace quorvexia::app::ui::toolkit {
namespace {

const Rect kButton{{100, 100}, {200, 140}};
const Id kButtonId = Id::of("input_test_button");
const Vec2 kInside{150, 120};
const Vec2 kOutside{400, 400};

// One frame of a scripted gesture: what to inject before it, what the
// button must report in it.
struct Frame {
  enum Action { None, MoveInside, MoveOutside, Press, Release, Wait200ms } before = None;
  bool clicked = false;
  bool double_clicked = false;
  bool drag_started = false;
  bool drag_stopped = false;
  bool pressed = false;
  bool triple_clicked = false;
};

struct Gesture {
  const char* name;
  std::vector<Frame> frames;
};

TEST(UiInteract, GesturesOverFrames) {
  using F = Frame;
  const Gesture gestures[] = {
      {"press and release inside",
       {{F::MoveInside},
        {F::Press, false, false, false, false, true},
        {F::Release, true, false, false, false, true},
        {F::None}}},
      {"press inside, drag off, release",
       {{F::MoveInside},
        {F::Press, false, false, false, false, true},
        {F::MoveOutside, false, false, true, false, true},
        {F::Release, false, false, false, true, true},
        {F::None}}},
      {"press elsewhere, release inside",
       {{F::MoveOutside}, {F::Press}, {F::MoveInside}, {F::Release}, {F::None}}},
      {"two clicks 0.2 s apart",
       {{F::MoveInside},
        {F::Press, false, false, false, false, true},
        {F::Release, true, false, false, false, true},
        {F::Wait200ms},
        {F::Press, false, false, false, false, true},
        {F::Release, true, true, false, false, true}}},
      {"three quick clicks",
       {{F::MoveInside},
        {F::Press, false, false, false, false, true},
        {F::Release, true, false, false, false, true},
        {F::Press, false, false, false, false, true},
        {F::Release, true, true, false, false, true},
        {F::Press, false, false, false, false, true},
        {F::Release, true, false, false, false, true, true}}},
      {"two clicks 0.4 s apart",
       {{F::MoveInside},
        {F::Press, false, false, false, false, true},
        {F::Release, true, false, false, false, true},
        {F::Wait200ms},
        {F::Wait200ms},
        {F::Press, false, false, false, false, true},
        {F::Release, true, false, false, false, true}}},
  };
  for (const Gesture& g : gestures) {
    UiHarness h;
    Sense sense = Sense::click_and_drag();
    for (std::size_t i = 0; i < g.frames.size(); ++i) {
      const Frame& f = g.frames[i];
      switch (f.before) {
        case F::None:
          break;
        case F::MoveInside:
          h.pointer_to(kInside);
          break;
        case F::MoveOutside:
          h.pointer_to(kOutside);
          break;
        case F::Press:
          h.press();
          break;
        case F::Release:
          h.release();
          break;
        case F::Wait200ms:
          h.advance(0.2 - 1.0 / 60.0);
          break;
      }
      Response r;
      h.step([&](Ui& ui) { r = ui.interact(kButton, kButtonId, sense); });
      const std::string where = std::string(g.name) + ", frame " + std::to_string(i);
      EXPECT_EQ(r.clicked_primary(), f.clicked) << where;
      EXPECT_EQ(r.double_clicked, f.double_clicked) << where;
      EXPECT_EQ(r.drag_started, f.drag_started) << where;
      EXPECT_EQ(r.drag_stopped, f.drag_stopped) << where;
      EXPECT_EQ(r.pressed, f.pressed) << where;
      EXPECT_EQ(r.triple_clicked, f.triple_clicked) << where;
    }
  }
}

TEST(UiInteract, PressTimeIsFixedForOneDragAndNewForTheNext) {
  UiHarness h;
  std::vector<TimePoint> first, second;
  auto drag = [&](std::vector<TimePoint>& times) {
    h.pointer_to(kInside);
    h.press();
    for (int i = 0; i < 4; ++i) {
      if (i > 0) h.pointer_to(kInside + Vec2{10.0f * static_cast<float>(i), 0});
      if (i == 3) h.release();
      Response r;
      Id dragged;
      h.step([&](Ui& ui) {
        r = ui.interact(kButton, kButtonId, Sense::drag());
        dragged = ui.dragged();
      });
      ASSERT_TRUE(r.press_time.has_value());
      ASSERT_EQ(r.press_origin, std::optional<Vec2>(kInside));
      if (i > 0) {
        EXPECT_EQ(dragged, kButtonId);
      }
      times.push_back(*r.press_time);
    }
  };
  drag(first);
  drag(second);
  for (const TimePoint t : first) EXPECT_EQ(t, first.front());
  for (const TimePoint t : second) EXPECT_EQ(t, second.front());
  EXPECT_NE(first.front(), second.front());
}

TEST(UiInteract, FocusFollowsClicksOnFocusableWidgets) {
  UiHarness h;
  const Rect field{{100, 200}, {300, 224}};
  const Id field_id = Id::of("input_test_field");
  struct Case {
    Vec2 click;
    Id focused;
  };
  const Case cases[] = {{{150, 210}, field_id}, {{150, 120}, {}}, {{150, 210}, field_id}, {{600, 600}, {}}};
  for (const Case& c : cases) {
    h.pointer_to(c.click);
    h.press();
    h.step([&](Ui& ui) {
      ui.interact(field, field_id, Sense::click().focusable());
      ui.interact(kButton, kButtonId, Sense::click());  // not focusable: takes focus away
    });
    h.release();
    Response r;
    h.step([&](Ui& ui) { r = ui.interact(field, field_id, Sense::click().focusable()); });
    EXPECT_EQ(h.ui().focused(), c.focused) << c.click.x << "," << c.click.y;
    EXPECT_EQ(r.has_focus, !c.focused.none());
  }
}

TEST(UiInteract, DragReportsMovementPerFrame) {
  UiHarness h;
  h.pointer_to(kInside);
  h.press();
  h.step([&](Ui& ui) { ui.interact(kButton, kButtonId, Sense::drag()); });
  const Vec2 moves[] = {{10, 0}, {5, -3}, {0, 0}};
  Vec2 at = kInside;
  for (const Vec2 m : moves) {
    at = at + m;
    h.pointer_to(at);
    Response r;
    h.step([&](Ui& ui) { r = ui.interact(kButton, kButtonId, Sense::drag()); });
    EXPECT_TRUE(r.dragged);
    EXPECT_EQ(r.drag_delta, m);
  }
}

TEST(UiInteract, AWidgetAboveInAPopupLayerTakesThePointer) {
  UiHarness h;
  const Rect popup{{120, 110}, {300, 200}};
  Response below, above;
  auto frame = [&](Ui& ui) {
    below = ui.interact(kButton, kButtonId, Sense::click());
    ui.begin_area(Id::of("popup"), popup, Layer::Popup);
    above = ui.interact(popup, Id::of("popup_body"), Sense::click());
    ui.end_area();
  };
  h.pointer_to({150, 120});
  h.step(frame);  // the popup's rectangle is known from this frame on
  h.press();
  h.step(frame);
  h.release();
  h.step(frame);
  EXPECT_FALSE(below.clicked_primary());
  EXPECT_FALSE(below.hovered);
  EXPECT_TRUE(above.clicked_primary());
}

TEST(InputQueue, TakeIfRemovesOneEventForLaterReaders) {
  UiHarness h;
  h.key(Key::A);
  h.key(Key::Delete);
  h.key(Key::Delete, Modifiers::ctrl());
  h.type("x");
  std::vector<std::string> log;
  h.step([&](Ui& ui) {
    auto is_delete = [](const InputEvent& e) {
      const auto* k = std::get_if<KeyEvent>(&e);
      return k && k->pressed && k->key == Key::Delete;
    };
    const auto first = ui.input().take_if(is_delete);
    ASSERT_TRUE(first);
    // The first Delete in arrival order: the one without modifiers.
    EXPECT_EQ(std::get<KeyEvent>(*first).modifiers, Modifiers::none());
    EXPECT_TRUE(ui.input().take_key(Key::Delete, Modifiers::ctrl()));
    EXPECT_FALSE(ui.input().take_if(is_delete));
    for (const InputEvent& e : ui.input().events()) {
      if (const auto* k = std::get_if<KeyEvent>(&e))
        log.push_back(std::string(key_name(k->key)) + (k->pressed ? " down" : " up"));
      else if (const auto* t = std::get_if<TextEvent>(&e))
        log.push_back("text " + std::string(1, static_cast<char>(t->codepoint)));
    }
  });
  const std::vector<std::string> expected = {"A down", "A up", "Delete up", "Delete up", "text x"};
  EXPECT_EQ(log, expected);
  // Events belong to one frame only.
  h.step([&](Ui& ui) { EXPECT_TRUE(ui.input().events().empty()); });
}

TEST(InputKeys, CodesAndNames) {
  struct Case {
    int code;
    Key key;
    const char* name;
  };
  const Case cases[] = {{65, Key::A, "A"},
                        {90, Key::Z, "Z"},
                        {48, Key::Num0, "0"},
                        {261, Key::Delete, "Delete"},
                        {290, Key::F1, "F1"},
                        {301, Key::F12, "F12"},
                        {263, Key::Left, "Left"},
                        {256, Key::Escape, "Escape"},
                        {341, Key::LeftControl, "Left Ctrl"},
                        {1, Key::Unknown, ""},
                        {400, Key::Unknown, ""},
                        {-1, Key::Unknown, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(key_from_code(c.code), c.key) << c.code;
    EXPECT_EQ(key_name(key_from_code(c.code)), c.name) << c.code;
  }
}

}  // namespace
}  // namespace quorvexia::app::ui::toolkit
