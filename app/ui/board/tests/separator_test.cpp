// Separators between boards: switched per region, skipped after headings,
// none above a region's first board.
#include <gtest/gtest.h>

#include "app/ui/components/palette.hpp"
#include "app/ui/components/panel_heading.hpp"
#include "board_harness.hpp"

namespace separator_test {

using namespace board_test;
namespace sep = quorvexia::app::ui::board_separator;

struct Frame {
  std::vector<float> tops;  // each plain board's title row top
  std::vector<tk::DrawRecorder::Fill> lines;
};

// Draws `boards` plain boards, after a heading when asked, with separators on or off.
Frame draw(BoardHarness& k, int boards, bool separators, bool heading = false) {
  Frame f;
  k.panel([&](Region& r) {
    sep::set_board_separators(r.ui, separators);
    if (heading) quorvexia::app::ui::panel_heading::panel_heading(r, "Clip");
    for (int i = 0; i < boards; ++i) {
      const float before = r.lay.remaining().min.y;
      ui::Board{.title = "B"}.show_inner(r, [](Region& b) { b.lay.allocate(30.0f); });
      f.tops.push_back(before);
    }
    sep::set_board_separators(r.ui, false);
  });
  const auto separator =
      quorvexia::app::ui::roles::board_separator(quorvexia::app::ui::theme::ThemeColors::dark());
  for (const auto& fill : k.h.drawn().fills())
    if (fill.color == separator && fill.rect.height() == 1.0f) f.lines.push_back(fill);
  return f;
}

TEST(BoardSeparator, OffDrawsFlushAndKeepsAPendingSkip) {
  BoardHarness k;
  k.h.step([](tk::Ui& u) { sep::skip_next_board_separator(u); });
  const Frame f = draw(k, 2, false);
  EXPECT_TRUE(f.lines.empty());
  EXPECT_EQ(f.tops[1], f.tops[0] + 18.0f + 30.0f);
  EXPECT_TRUE(*k.h.memory().peek<bool>(sep::kSkipNextId));
  // The next region with lines uses the skip up (on its first board, which
  // would have had no line anyway); the others have theirs.
  const Frame on = draw(k, 3, true);
  EXPECT_EQ(on.lines.size(), 2u);
  EXPECT_FALSE(*k.h.memory().peek<bool>(sep::kSkipNextId));
}

TEST(BoardSeparator, TwoBoardsSixteenApartWithTheLineAcrossTheWidth) {
  BoardHarness k;
  const Frame f = draw(k, 2, true);
  ASSERT_EQ(f.lines.size(), 1u);  // none above the first board
  const float first_bottom = f.tops[0] + 18.0f + 30.0f;
  EXPECT_EQ(f.lines[0].rect.min.y, first_bottom + 8.0f);
  EXPECT_EQ(f.lines[0].rect.min.x, k.area.min.x);
  EXPECT_EQ(f.lines[0].rect.max.x, k.area.max.x);
  // The second board's title row starts 16 below the first board.
  k.panel([](Region&) {});
  BoardHarness again;
  Frame g;
  again.panel([&](Region& r) {
    sep::set_board_separators(r.ui, true);
    ui::Board{.title = "B"}.show_inner(r, [](Region& b) { b.lay.allocate(30.0f); });
    const float bottom = r.lay.remaining().min.y;
    Rect title_row;
    ui::Board{.title = "C", .header_extras = [&](Region& e) { title_row = e.lay.region(); }}.show_inner(
        r, [](Region&) {});
    EXPECT_EQ(title_row.min.y, bottom + 16.0f);
  });
}

TEST(BoardSeparator, AfterAHeadingOneBoardWithoutLineAndTheNextWithOne) {
  BoardHarness k;
  const Frame f = draw(k, 3, true, true);
  ASSERT_EQ(f.lines.size(), 2u);
  EXPECT_EQ(f.tops[0], k.area.min.y + 18.0f + 8.0f);  // heading row and its space, no line
  EXPECT_LT(f.lines[0].rect.min.y, f.tops[2]);
  EXPECT_GT(f.lines[0].rect.min.y, f.tops[0]);
  EXPECT_FALSE(*k.h.memory().peek<bool>(sep::kSkipNextId));
}

}  // namespace separator_test
