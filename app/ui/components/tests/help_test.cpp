// Hover help: which tooltip shows over enabled and disabled widgets, after
// the delay, wrapped at the tooltip width, and what the screen reader hears.
#include "app/ui/components/help.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/ui/components/button.hpp"
#include "kit_harness.hpp"

namespace help_test {

using namespace kit_test;
using ui::Button;
using ui::Region;

enum class Attach { Help, Reason, Both };

// Hovers a button for longer than the delay and returns the texts drawn
// besides the button's own label.
std::vector<std::string> hover_texts(bool enabled, Attach attach, std::string_view text = "Tap tempo",
                                     std::string_view reason = "BPM controlled by MIDI clock") {
  KitHarness k;
  k.h.pointer_to({15, 15});
  auto frame = [&](Region& region) {
    const tk::Response r = Button("Tap").ui(region);
    if (attach != Attach::Reason) ui::help(region.ui, r, text);
    if (attach != Attach::Help) ui::disabled_reason(region.ui, r, reason);
  };
  k.column(frame, enabled);
  k.h.advance(0.6);
  k.column(frame, enabled);
  std::vector<std::string> out;
  for (const auto& t : k.h.drawn().texts())
    if (t.text != "Tap") out.push_back(t.text);
  return out;
}

TEST(Help, WhichTooltipShows) {
  using V = std::vector<std::string>;
  EXPECT_EQ(hover_texts(true, Attach::Help), (V{"Tap tempo"}));
  EXPECT_EQ(hover_texts(false, Attach::Help), (V{"Tap tempo"}));
  EXPECT_EQ(hover_texts(true, Attach::Reason), V{});
  EXPECT_EQ(hover_texts(false, Attach::Reason), (V{"BPM controlled by MIDI clock"}));
  EXPECT_EQ(hover_texts(false, Attach::Both), (V{"Tap tempo", "BPM controlled by MIDI clock"}));
}

TEST(Help, NothingBeforeTheDelayAndARepaintAskedForIt) {
  KitHarness k;
  k.h.pointer_to({15, 15});
  auto frame = [&](Region& region) { ui::help(region.ui, Button("Tap").ui(region), "Tap tempo"); };
  k.column(frame);
  k.column(frame);
  EXPECT_EQ(k.h.drawn().find_text("Tap tempo"), nullptr);
  const auto at = k.h.ui().repaint().next_frame_at();
  ASSERT_TRUE(at.has_value());
  EXPECT_LE(*at, k.h.ui().now() + tk::from_seconds(0.5));
}

TEST(Help, EachLineIsShownAndLongTextWrapsAtTheTooltipWidth) {
  EXPECT_EQ(hover_texts(true, Attach::Help, "a\nb"), (std::vector<std::string>{"a", "b"}));
  const std::string long_text(60, 'x');
  std::string words;
  for (int i = 0; i < 40; ++i) words += "tempo ";
  KitHarness k;
  k.h.pointer_to({15, 15});
  auto frame = [&](Region& region) { ui::help(region.ui, Button("Tap").ui(region), words); };
  k.column(frame);
  k.h.advance(0.6);
  k.column(frame);
  int lines = 0;
  for (const auto& t : k.h.drawn().texts()) {
    if (t.text == "Tap") continue;
    ++lines;
    EXPECT_LE(tk::TextLayout::measure(k.h.fonts(), "medium", t.size, t.size, t.text).x, 320.0f);
  }
  EXPECT_GT(lines, 1);
}

TEST(Help, ScreenReaderLabelIsTheFirstLineAndDescriptionTheWholeText) {
  struct Case {
    std::string_view button_label;
    std::string_view text;
    std::string label;
  };
  const Case cases[] = {
      {"", "a\r\nb", "a"},
      {"", "single", "single"},
      {"", "", ""},
      {"Sync", "Reset beat phase to now\nsecond", "Sync"},  // a label of its own is kept
  };
  for (const Case& c : cases) {
    KitHarness k;
    tk::Response r;
    k.column([&](Region& region) { r = ui::help(region.ui, Button(c.button_label).ui(region), c.text); });
    const ui::A11yNode* node = ui::A11yTree::active(k.h.ui())->find(r.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->label, c.label) << c.text;
    EXPECT_EQ(node->description, c.text);
  }
}

TEST(Help, ReturnsTheWidgetsOwnResponse) {
  KitHarness k;
  k.h.pointer_to({15, 15});
  k.h.press();
  k.h.release();
  tk::Response plain, chained;
  k.column([&](Region& region) {
    plain = Button("Tap").ui(region);
    chained = ui::help(region.ui, plain, "Tap tempo");
  });
  EXPECT_TRUE(chained.clicked_primary());
  EXPECT_EQ(chained.id, plain.id);
  EXPECT_EQ(chained.rect, plain.rect);
}

TEST(Help, WithoutTheBridgeNothingIsDescribed) {
  tk::UiHarness h;
  h.step([](tk::Ui& u) {
    ui::describe_for_screen_readers(u, tk::Response{}, "text");
    EXPECT_EQ(ui::A11yTree::active(u), nullptr);
  });
}

}  // namespace help_test
