// The switch: flipping by click and keyboard, what the screen reader hears,
// the knob's geometry and its press and slide animations.
#include <optional>

#include "app/ui/components/palette.hpp"
#include "app/ui/components/switch.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/input/keys.hpp"
#include "kit_harness.hpp"

namespace {

using namespace kit_test;

struct SwitchFixture {
  KitHarness k;
  bool on;
  std::optional<std::string_view> label;
  ui::Response last;

  explicit SwitchFixture(bool initial, std::optional<std::string_view> name = std::nullopt)
      : on(initial), label(name) {}
  ui::Response frame() {
    k.column(
        [&](ui::Region& r) { last = label ? ui::switch_labeled(r, on, *label) : ui::toggle_switch(r, on); });
    return last;
  }
  const ui::A11yNode* node() { return ui::A11yTree::active(k.h.ui())->find(last.id); }
  tk::Rect track() const { return {k.area.min, k.area.min + ui::kSwitchSize}; }
};

TEST(Switch, ClickFlipsInThatFrameAndTheScreenReaderHearsTheNewValue) {
  for (const bool start : {false, true}) {
    SwitchFixture s(start);
    s.frame();
    s.k.h.pointer_to(s.track().center());
    s.k.h.press();
    EXPECT_FALSE(s.frame().changed);
    s.k.h.release();
    const ui::Response r = s.frame();
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(s.on, !start);
    ASSERT_NE(s.node(), nullptr);
    EXPECT_EQ(s.node()->selected, !start);
    EXPECT_EQ(s.node()->label, "Toggle");
    EXPECT_EQ(s.node()->role, ui::A11yRole::Switch);
    EXPECT_EQ(s.node()->event, ui::A11yEvent::Clicked);
    EXPECT_FALSE(s.frame().changed) << "one flip per click";
    // The switch took keyboard focus; Enter flips it like a click.
    s.k.h.key(tk::Key::Enter);
    EXPECT_TRUE(s.frame().changed);
    EXPECT_EQ(s.on, start);
  }
}

TEST(Switch, LabeledFormNamesItselfWithTheLabel) {
  SwitchFixture s(false, "Enable output");
  s.frame();
  ASSERT_NE(s.node(), nullptr);
  EXPECT_EQ(s.node()->label, "Enable output");
  EXPECT_EQ(s.node()->selected, false);
}

TEST(Switch, KnobGeometryKeepsItsInset) {
  const tk::Rect track{{0, 0}, {32, 20}};
  struct Case {
    float t, p;
    tk::Rect knob;
  } cases[] = {
      {0.0f, 0.0f, {{2, 2}, {18, 18}}},  {1.0f, 0.0f, {{14, 2}, {30, 18}}}, {0.0f, 1.0f, {{2, 2}, {22, 18}}},
      {1.0f, 1.0f, {{10, 2}, {30, 18}}}, {0.5f, 0.0f, {{8, 2}, {24, 18}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::switch_knob_rect(track, c.t, c.p), c.knob) << c.t << " " << c.p;
}

TEST(Switch, FirstShownOnIsFullyOn) {
  SwitchFixture s(true);
  s.frame();
  const auto palette = ui::theme::current();
  const auto* track = s.k.fill_at(s.track());
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->color, ui::roles::switch_track_on(*palette));
  EXPECT_NE(s.k.fill_at(ui::switch_knob_rect(s.track(), 1.0f, 0.0f)), nullptr);
}

TEST(Switch, FlipSlidesTheKnobOverATenthOfASecond) {
  SwitchFixture s(false);
  s.frame();
  s.on = true;
  s.frame();
  EXPECT_EQ(s.k.fill_at(ui::switch_knob_rect(s.track(), 1.0f, 0.0f)), nullptr) << "not there at once";
  s.k.h.advance(0.2);
  s.frame();
  EXPECT_NE(s.k.fill_at(ui::switch_knob_rect(s.track(), 1.0f, 0.0f)), nullptr);
}

TEST(Switch, HeldPressWidensTheKnobWithinTheInset) {
  for (const bool start : {false, true}) {
    SwitchFixture s(start);
    s.frame();
    s.k.h.pointer_to(s.track().center());
    s.k.h.press();
    s.frame();
    s.k.h.advance(0.1);
    s.frame();
    const tk::Rect wide = ui::switch_knob_rect(s.track(), start ? 1.0f : 0.0f, 1.0f);
    EXPECT_EQ(wide.width(), 20.0f);
    EXPECT_GE(wide.min.x, s.track().min.x + 2.0f);
    EXPECT_LE(wide.max.x, s.track().max.x - 2.0f);
    EXPECT_NE(s.k.fill_at(wide), nullptr) << start;
    s.k.h.release();
    s.frame();
    s.k.h.advance(0.1);
    s.frame();
    s.frame();
    EXPECT_NE(s.k.fill_at(ui::switch_knob_rect(s.track(), start ? 0.0f : 1.0f, 0.0f)), nullptr) << start;
  }
}

TEST(Switch, FocusRingOnlyWhileFocused) {
  SwitchFixture s(false);
  s.frame();
  auto ring = [&] {
    for (const auto& st : s.k.h.drawn().strokes())
      if (st.rect == tk::Rect{s.track().min - tk::Vec2{2, 2}, s.track().max + tk::Vec2{2, 2}}) return true;
    return false;
  };
  EXPECT_FALSE(ring());
  s.k.h.pointer_to(s.track().center());
  s.k.h.press();
  s.frame();
  s.k.h.release();
  s.frame();
  EXPECT_TRUE(ring());
}

}  // namespace
