#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/layout/modal.hpp"
#include "app/ui/toolkit/layout/popup.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace quorvexia::app::ui::toolkit {
namespace {

TEST(Lay, AllocatesAlongItsDirection) {
  struct Case {
    const char* name;
    Direction direction;
    std::vector<float> extents;
    std::vector<std::pair<float, float>> spans;  // along the direction
    float available;                             // left afterwards
  };
  const Rect region{{0, 10}, {300, 40}};
  const Case cases[] = {
      {"right to left", Direction::RightToLeft, {40, 60, 20}, {{260, 300}, {192, 252}, {164, 184}}, 156},
      {"left to right", Direction::LeftToRight, {40, 60, 20}, {{0, 40}, {48, 108}, {116, 136}}, 156},
      {"overfull", Direction::LeftToRight, {200, 200}, {{0, 200}, {208, 408}}, 0},
  };
  for (const Case& c : cases) {
    Lay lay(region, c.direction, 8);
    for (std::size_t i = 0; i < c.extents.size(); ++i) {
      const Rect r = lay.allocate(c.extents[i]);
      EXPECT_EQ(r.min.x, c.spans[i].first) << c.name << " " << i;
      EXPECT_EQ(r.max.x, c.spans[i].second) << c.name << " " << i;
      EXPECT_EQ(r.min.y, 10) << c.name;
      EXPECT_EQ(r.max.y, 40) << c.name;
    }
    EXPECT_EQ(lay.available().x, c.available) << c.name;
  }
  Lay column = Lay::column({{10, 0}, {110, 200}}, 4);
  EXPECT_EQ(column.allocate(20), (Rect{{10, 0}, {110, 20}}));
  EXPECT_EQ(column.allocate(Vec2{30, 10}), (Rect{{10, 24}, {40, 34}}));
  EXPECT_EQ(column.available(), (Vec2{100, 162}));
  EXPECT_EQ(column.used(), (Rect{{10, 0}, {110, 34}}));
  EXPECT_EQ(column.centered({20, 10}), (Rect{{50, 114}, {70, 124}}));
  EXPECT_EQ(column.child({{0, 100}, {50, 300}}, Direction::TopDown, 0).clip(), (Rect{{10, 100}, {50, 200}}));
}

TEST(Popup, PlacementFlipsToStayOnScreen) {
  const Rect screen{{0, 0}, {1280, 720}};
  struct Case {
    const char* name;
    Rect anchor;
    Side side;
    Vec2 size;
    Vec2 expected_min;
  };
  const Case cases[] = {
      {"below fits", {{100, 100}, {180, 124}}, Side::Below, {200, 150}, {100, 128}},
      {"bottom of the screen: above", {{100, 690}, {180, 714}}, Side::Below, {200, 150}, {100, 536}},
      {"top of the screen: below", {{100, 4}, {180, 28}}, Side::Above, {200, 150}, {100, 32}},
      {"right edge: left", {{1200, 100}, {1270, 124}}, Side::Right, {200, 100}, {996, 100}},
      {"right edge below: slides left", {{1200, 100}, {1270, 124}}, Side::Below, {200, 100}, {1080, 128}},
  };
  for (const Case& c : cases) {
    PopupOptions o;
    o.side = c.side;
    const Rect r = Popup::place(c.anchor, c.size, o, screen);
    EXPECT_EQ(r.min, c.expected_min) << c.name;
    EXPECT_EQ(r.size(), c.size) << c.name;
  }
}

// A button at `anchor` with a popup holding one 100-point-high row.
struct PopupScene {
  explicit PopupScene(Rect a) : anchor(a) {}
  Rect anchor;
  PopupOptions options;
  Id popup_id = Id::of("layout_test_popup");
  bool open = false;
  Rect rect;
  void operator()(Ui& ui) {
    const Response button = ui.interact(anchor, Id::of("layout_test_anchor"), Sense::click());
    Popup popup(ui, popup_id, button, options);
    open = static_cast<bool>(popup);
    if (open) {
      rect = popup.rect();
      popup.lay().allocate(100);
    }
  }
};

void click(UiHarness& h, PopupScene& scene, Vec2 at) {
  h.pointer_to(at);
  h.step(std::ref(scene));
  h.press();
  h.step(std::ref(scene));
  h.release();
  h.step(std::ref(scene));
}

TEST(Popup, OpensAboveAnAnchorAtTheBottomOfTheDisplay) {
  UiHarness h;  // 1280×720
  PopupScene scene({{100, 690}, {180, 714}});
  scene.options.gap = 4;
  scene.options.padding = 6;
  click(h, scene, {120, 700});
  ASSERT_TRUE(scene.open);
  h.step(std::ref(scene));  // placed with the measured height
  ASSERT_TRUE(scene.open);
  EXPECT_EQ(scene.rect.max.y, 686);
  EXPECT_EQ(scene.rect.height(), 112);
}

TEST(Popup, AnchorTogglesAndOutsideClicksCloseUnlessSticky) {
  struct Case {
    const char* name;
    bool sticky;
    Vec2 second_click;
    bool open_after;
  };
  const Case cases[] = {
      {"anchor closes", false, {120, 110}, false},  {"anchor closes a sticky one", true, {120, 110}, false},
      {"outside closes", false, {900, 600}, false}, {"outside leaves a sticky one", true, {900, 600}, true},
      {"inside stays", false, {150, 160}, true},
  };
  for (const Case& c : cases) {
    UiHarness h;
    PopupScene scene({{100, 100}, {180, 124}});
    scene.options.sticky = c.sticky;
    click(h, scene, {120, 110});
    ASSERT_TRUE(scene.open) << c.name;
    click(h, scene, c.second_click);
    EXPECT_EQ(scene.open, c.open_after) << c.name;
    h.step(std::ref(scene));
    EXPECT_EQ(scene.open, c.open_after) << c.name << " (next frame)";
    EXPECT_EQ(Popup::is_open(h.ui(), scene.popup_id), c.open_after) << c.name;
  }
}

TEST(ModalHost, ReportsBackdropClicksAndEscape) {
  const Rect dialog{{400, 200}, {880, 520}};
  struct Step {
    enum { Move, Press, Release, Escape } action;
    Vec2 at;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int backdrop_clicks;
    int escapes;
  };
  const Case cases[] = {
      {"press and release outside", {{Step::Move, {100, 100}}, {Step::Press, {}}, {Step::Release, {}}}, 1, 0},
      {"press inside, release outside",
       {{Step::Move, {500, 300}}, {Step::Press, {}}, {Step::Move, {100, 100}}, {Step::Release, {}}},
       0,
       0},
      {"press outside, release inside",
       {{Step::Move, {100, 100}}, {Step::Press, {}}, {Step::Move, {500, 300}}, {Step::Release, {}}},
       0,
       0},
      {"click inside", {{Step::Move, {500, 300}}, {Step::Press, {}}, {Step::Release, {}}}, 0, 0},
      {"escape", {{Step::Escape, {}}}, 0, 1},
  };
  for (const Case& c : cases) {
    UiHarness h;
    int backdrop = 0, escapes = 0, escapes_seen_after = 0, below_clicks = 0;
    auto frame = [&](Ui& ui) {
      // A button under the backdrop never hears of the clicks.
      if (ui.interact({{0, 0}, {300, 300}}, Id::of("below"), Sense::click()).clicked_primary())
        ++below_clicks;
      {
        ModalHost modal(ui, Id::of("layout_test_modal"), dialog, Color32::from_unmultiplied(0, 0, 0, 128));
        backdrop += modal.backdrop_clicked();
        escapes += modal.escape();
      }
      escapes_seen_after += ui.input().key_pressed(Key::Escape);
    };
    h.step(frame);
    for (const Step& s : c.steps) {
      switch (s.action) {
        case Step::Move:
          h.pointer_to(s.at);
          break;
        case Step::Press:
          h.press();
          break;
        case Step::Release:
          h.release();
          break;
        case Step::Escape:
          h.key(Key::Escape);
          break;
      }
      h.step(frame);
    }
    h.step(frame);
    EXPECT_EQ(backdrop, c.backdrop_clicks) << c.name;
    EXPECT_EQ(escapes, c.escapes) << c.name;
    EXPECT_EQ(escapes_seen_after, 0) << c.name;
    EXPECT_EQ(below_clicks, 0) << c.name;
  }
}

}  // namespace
}  // namespace quorvexia::app::ui::toolkit
