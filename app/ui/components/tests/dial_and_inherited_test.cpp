// The rotary dial (arc segments, percentages, vertical drags, read-only) and
// the inherited value input (colours, help, drags into overrides, empty
// commits, menu entries per hold mode).
#include <variant>

#include "app/ui/components/inherited_value_input.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/components/rotary_dial.hpp"
#include "app/ui/components/value_input.hpp"
#include "app/ui/toolkit/input/keys.hpp"
#include "kit_harness.hpp"

namespace {

using namespace kit_test;
namespace rd = ui::rotary_dial;
namespace iv = ui::inherited_value_input;

TEST(RotaryDial, ArcSegmentsAndPercentages) {
  struct Case {
    float value;
    int segments;
    const char* percent;
  } cases[] = {{0.0f, 0, "0"},    {0.0002f, 0, "0"}, {0.0003f, 2, "0"}, {1.0f, 48, "100"},
               {0.125f, 6, "13"}, {-0.02f, 0, "-2"}, {0.5f, 24, "50"},  {1.2f, 57, "120"}};
  for (const Case& c : cases) {
    EXPECT_EQ(rd::arc_segments(c.value), c.segments) << c.value;
    EXPECT_EQ(rd::percent_text(c.value), c.percent) << c.value;
  }
  EXPECT_EQ(rd::percent_text(NAN), "0");
  EXPECT_EQ(rd::percent_text(1e30f), "2147483647");
}

TEST(RotaryDial, TwoHundredPointsUpCoverTheRangeAndReadOnlyIgnoresDrags) {
  for (const bool read_only : {false, true}) {
    KitHarness k;
    float v = 0.0f;
    ui::Response r;
    auto frame = [&] {
      k.column([&](ui::Region& reg) { r = ui::RotaryDial(v).read_only(read_only).ui(reg); });
    };
    frame();
    k.h.pointer_to({26, 26});
    k.h.press();
    frame();
    float y = 26.0f;
    for (int i = 0; i < 5; ++i) {
      y -= 50.0f;
      k.h.pointer_to({26 + 30.0f * static_cast<float>(i), y});  // sideways motion is ignored
      frame();
      EXPECT_EQ(r.changed, !read_only);
    }
    EXPECT_FLOAT_EQ(v, read_only ? 0.0f : 1.0f);
  }
}

TEST(InheritedValueInput, MenuEntriesPerHoldMode) {
  using S = ui::InheritedState;
  struct Case {
    S state;
    ui::HoldMode mode;
    std::vector<std::string_view> labels;
  } cases[] = {
      {S::inherited(2.0f), ui::HoldMode::Off, {}},
      {S::inherited_hold(), ui::HoldMode::Off, {}},
      {S::overridden(2.0f), ui::HoldMode::Off, {iv::kUseDefault}},
      {S::overridden_hold(), ui::HoldMode::Off, {iv::kUseDefault}},
      {S::overridden(2.0f), ui::HoldMode::SetOnly, {iv::kSetHold}},
      {S::overridden_hold(), ui::HoldMode::SetOnly, {}},
      {S::inherited(2.0f), ui::HoldMode::SetOnly, {}},
      {S::overridden(2.0f), ui::HoldMode::Full, {iv::kUseDefault, iv::kSetHold}},
      {S::overridden_hold(), ui::HoldMode::Full, {iv::kUseDefault, iv::kRemoveHold}},
      {S::inherited_hold(), ui::HoldMode::Full, {iv::kSetHold}},
  };
  for (const Case& c : cases) {
    iv::MenuEntry entries[2];
    const std::size_t n = iv::menu_entries(c.state, c.mode, entries);
    std::vector<std::string_view> labels;
    for (std::size_t i = 0; i < n; ++i) labels.push_back(entries[i].label);
    EXPECT_EQ(labels, c.labels) << static_cast<int>(c.state.kind) << "/" << static_cast<int>(c.mode);
  }
}

struct InheritedFixture {
  KitHarness k;
  ui::InheritedState state;
  std::optional<ui::InheritedValueChange> change;
  explicit InheritedFixture(ui::InheritedState s) : state(s) {}
  void frame() {
    k.column([&](ui::Region& r) { change = ui::InheritedValueInput(state).show(r); });
  }
};

TEST(InheritedValueInput, InheritedNumberLooksSecondaryAndDragsIntoAnOverride) {
  InheritedFixture f(ui::InheritedState::inherited(2.5f));
  f.frame();
  const auto palette = ui::theme::current();
  const auto* text = f.k.h.drawn().find_text("2.5");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->color, ui::roles::text_secondary(*palette));
  f.k.h.pointer_to({30, 20});
  f.frame();
  f.k.h.advance(1.0);
  f.frame();
  f.frame();
  EXPECT_NE(f.k.h.drawn().find_text(iv::kInheritedHelp), nullptr);
  f.k.h.press();
  f.frame();
  EXPECT_FALSE(f.change) << "a press without motion asks for nothing";
  f.k.h.pointer_to({40, 20});
  f.frame();
  ASSERT_TRUE(f.change);
  const auto* set = std::get_if<ui::InheritedValueChange::SetOverride>(&f.change->kind);
  ASSERT_NE(set, nullptr);
  EXPECT_FLOAT_EQ(set->value, 3.5f) << "from the inherited value, 10 points at 0.1";

  InheritedFixture own(ui::InheritedState::overridden(2.5f));
  own.frame();
  EXPECT_EQ(own.k.h.drawn().find_text("2.5")->color, ui::roles::input_value(*palette));
}

TEST(InheritedValueInput, EmptyCommitUsesTheDefaultAndHoldOpensEmpty) {
  InheritedFixture f(ui::InheritedState::overridden_hold());
  f.frame();
  EXPECT_NE(f.k.h.drawn().find_text("HOLD"), nullptr);
  f.k.h.pointer_to({30, 20});
  f.k.h.press();
  f.frame();
  f.k.h.release();
  f.frame();
  f.frame();
  f.frame();
  EXPECT_EQ(f.k.h.ui().focused().none(), false);
  f.k.h.type("x");
  f.frame();
  f.k.h.key(tk::Key::Backspace);
  f.frame();
  f.k.h.key(tk::Key::Enter);
  f.frame();
  ASSERT_TRUE(f.change);
  EXPECT_TRUE(std::holds_alternative<ui::InheritedValueChange::UseDefault>(f.change->kind));
}

}  // namespace
