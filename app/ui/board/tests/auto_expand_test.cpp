// Drag-dwell auto-expand: the countdown on a closed header, opening, closing
// when the pointer leaves during the drag, and settling when the drag ends
// (a drop recorded inside a body, several boards in one pass).
#include <gtest/gtest.h>

#include "board_harness.hpp"

namespace auto_expand_test {

using namespace board_test;
using ui::CollapsedSet;
using ui::CollapsingBoard;

constexpr Vec2 kFirstHeader{60, 20};

// Two toolkit-state boards, both closed at first, "first" above "second";
// each body is 3 rows. A drop handler inside the second body records the
// drop when `drop_now` is set.
struct Panel {
  BoardHarness& k;
  bool drop_now = false;
  Rect second_header{};
  void operator()(Region& r) {
    CollapsingBoard{.title = "First", .name = "first", .default_open = false}.show(r, Rows{});
    const float top = r.lay.remaining().min.y;
    second_header = {{k.area.min.x, top}, {k.area.max.x, top + kHeaderHeight}};
    CollapsingBoard{.title = "Second", .name = "second", .default_open = false}.show(r, [&](Region& b) {
      for (int i = 0; i < 3; ++i) b.lay.allocate(20.0f);
      if (drop_now && b.ui.pointer()) {
        ui::record_drop_position(b.ui, *b.ui.pointer());
        b.ui.memory().remove<ui::ParamDrag>(ui::ParamDrag::kId);
      }
    });
  }
};

bool toolkit_open(BoardHarness& k, std::string_view name) {
  return k.h.memory().peek<ui::ToolkitBoardState>(ui::collapsing_board_id(name))->open;
}

// The dwell fill on the first header (not the bar).
const tk::DrawRecorder::Fill* dwell_fill(BoardHarness& k) {
  const Rect header{k.area.min, {k.area.max.x, k.area.min.y + kHeaderHeight}};
  return k.fill_at(header);
}
const tk::DrawRecorder::Fill* dwell_bar(BoardHarness& k) {
  for (const auto& f : k.h.drawn().fills())
    if (f.rect.height() == 2.0f && f.rect.max.y == k.area.min.y + kHeaderHeight) return &f;
  return nullptr;
}

TEST(AutoExpand, ParameterDragOpensAClosedHeaderAfterHalfASecond) {
  BoardHarness k;
  Panel panel{k};
  k.panel(std::ref(panel));
  k.start_param_drag();
  k.h.pointer_to(kFirstHeader);
  k.panel(std::ref(panel));  // the dwell starts
  ASSERT_NE(dwell_fill(k), nullptr);
  EXPECT_EQ(dwell_fill(k)->color.a, 0);
  k.h.advance(0.25 - 1.0 / 60.0);
  k.panel(std::ref(panel));
  ASSERT_NE(dwell_fill(k), nullptr);
  EXPECT_EQ(dwell_fill(k)->color, Color32::from_unmultiplied(5, 223, 114, 12));
  ASSERT_NE(dwell_bar(k), nullptr);
  EXPECT_NEAR(dwell_bar(k)->rect.width(), k.area.width() * 0.5f, 0.5f);
  EXPECT_EQ(dwell_bar(k)->color, ui::scale_channels(Color32::opaque(5, 223, 114), 0.7f));
  EXPECT_FALSE(toolkit_open(k, "first"));
  k.h.advance(0.25 - 1.0 / 60.0);
  k.panel(std::ref(panel));
  EXPECT_TRUE(toolkit_open(k, "first"));
  EXPECT_TRUE(k.expanded("first"));
  EXPECT_EQ(dwell_bar(k)->rect.width(), k.area.width());
}

TEST(AutoExpand, ModulationDragPaintsTheSourcesColour) {
  BoardHarness k;
  Panel panel{k};
  const Color32 source = Color32::opaque(255, 26, 120);
  k.start_modulation_drag(source);
  k.h.pointer_to(kFirstHeader);
  k.panel(std::ref(panel));
  k.h.advance(0.25 - 1.0 / 60.0);
  k.panel(std::ref(panel));
  ASSERT_NE(dwell_fill(k), nullptr);
  EXPECT_EQ(dwell_fill(k)->color, Color32::from_unmultiplied(255, 26, 120, 12));
}

TEST(AutoExpand, NoDragOrAnOpenBoardShowsNoCountdown) {
  BoardHarness k;
  Panel panel{k};
  k.h.pointer_to(kFirstHeader);
  k.panel(std::ref(panel));
  k.h.advance(1.0);
  k.panel(std::ref(panel));
  EXPECT_EQ(dwell_fill(k), nullptr);
  EXPECT_FALSE(toolkit_open(k, "first"));
}

TEST(AutoExpand, MovingToAnotherHeaderRestartsTheCountdown) {
  BoardHarness k;
  Panel panel{k};
  k.panel(std::ref(panel));
  k.start_param_drag();
  k.h.pointer_to(kFirstHeader);
  k.panel(std::ref(panel));
  k.h.advance(0.4);
  k.panel(std::ref(panel));
  k.h.pointer_to(panel.second_header.center());
  k.panel(std::ref(panel));
  k.h.advance(0.3);
  k.panel(std::ref(panel));
  EXPECT_FALSE(toolkit_open(k, "second"));  // 0.3 s on the second header only
  k.h.advance(0.25);
  k.panel(std::ref(panel));
  EXPECT_TRUE(toolkit_open(k, "second"));
  EXPECT_FALSE(toolkit_open(k, "first"));
}

// Opens the second board by a dwell and returns once it is open.
void dwell_open_second(BoardHarness& k, Panel& panel) {
  k.panel(std::ref(panel));
  k.start_param_drag();
  k.h.pointer_to(panel.second_header.center());
  k.panel(std::ref(panel));
  k.h.advance(0.5);
  k.panel(std::ref(panel));
  ASSERT_TRUE(toolkit_open(k, "second"));
  for (int i = 0; i < 10; ++i) k.panel(std::ref(panel));  // fully open, body rect recorded
}

TEST(AutoExpand, LeavingDuringTheDragCloses) {
  BoardHarness k;
  Panel panel{k};
  dwell_open_second(k, panel);
  k.h.pointer_to(kFirstHeader);
  k.panel(std::ref(panel));
  EXPECT_FALSE(toolkit_open(k, "second"));
  EXPECT_FALSE(k.expanded("second"));
}

TEST(AutoExpand, PointerOutsideTheWindowClosesAutoOpenedBoards) {
  BoardHarness k;
  Panel panel{k};
  dwell_open_second(k, panel);
  k.h.push(tk::PointerLeft{});
  k.panel(std::ref(panel));
  EXPECT_FALSE(toolkit_open(k, "second"));
}

TEST(AutoExpand, DropInsideTheLastBodyKeepsAToolkitBoardOpenAndOnItsHeaderCloses) {
  struct Case {
    const char* name;
    bool in_body;
    bool stays_open;
  };
  for (const Case c : {Case{"in the body", true, true}, Case{"on the header", false, false}}) {
    BoardHarness k;
    Panel panel{k};
    dwell_open_second(k, panel);
    const Vec2 drop = c.in_body ? Vec2{60, panel.second_header.max.y + 30} : panel.second_header.center();
    k.h.pointer_to(drop);
    k.panel(std::ref(panel));
    // The drop handler records the drop position and ends the drag.
    ui::record_drop_position(k.h.ui(), drop);
    k.end_param_drag();
    k.panel(std::ref(panel));
    k.panel(std::ref(panel));
    EXPECT_EQ(toolkit_open(k, "second"), c.stays_open) << c.name;
    EXPECT_FALSE(k.expanded("second")) << c.name;
  }
}

TEST(AutoExpand, ADropRecordedInsideTheBodyIsNotOverwrittenByItsBoard) {
  BoardHarness k;
  Panel panel{k};
  dwell_open_second(k, panel);
  k.h.pointer_to({60, panel.second_header.max.y + 30});
  k.panel(std::ref(panel));
  panel.drop_now = true;  // the body's own drop handler records and ends the drag
  k.panel(std::ref(panel));
  panel.drop_now = false;
  k.panel(std::ref(panel));
  k.panel(std::ref(panel));
  EXPECT_TRUE(toolkit_open(k, "second"));
  EXPECT_FALSE(k.expanded("second"));
}

TEST(AutoExpand, EveryAutoOpenedBoardSettlesInThePassTheDragEnds) {
  BoardHarness k;
  const char* names[] = {"one", "two", "three"};
  auto frame = [&](Region& r) {
    for (const char* n : names) CollapsingBoard{.title = n, .name = n, .default_open = false}.show(r, Rows{});
  };
  k.panel(frame);
  // Three boards the drag opened (as the start of a parameter drag opens the
  // macros board), and a drag active in the last pass.
  k.start_param_drag();
  k.h.pointer_to({-50, -50});
  ui::AutoExpandState& state = k.expand();
  for (const char* n : names) {
    state.expanded.insert(ui::collapsing_board_id(n).value);
    k.h.memory().get<ui::ToolkitBoardState>(ui::collapsing_board_id(n))->open = true;
  }
  k.h.step([](tk::Ui& u) { ui::roll_over_pass(ui::AutoExpandState::get(u), u.frame(), true); });
  k.end_param_drag();
  k.panel(frame);
  for (const char* n : names) {
    EXPECT_FALSE(toolkit_open(k, n)) << n;
    EXPECT_FALSE(k.expanded(n)) << n;
  }
}

TEST(AutoExpand, ASetBackedBoardNeverChangesItsSetAndShowsItAfterTheDrop) {
  BoardHarness k;
  CollapsedSet set{"camera"};
  Rows rows;
  auto frame = [&](Region& r) { CollapsingBoard{.title = "Camera", .name = "camera"}.show(r, set, rows); };
  k.panel(frame);
  k.start_param_drag();
  k.h.pointer_to(kFirstHeader);
  k.panel(frame);
  k.h.advance(0.5);
  k.panel(frame);
  for (int i = 0; i < 40; ++i) k.panel(frame);
  EXPECT_GT(rows.runs, 0);  // open while the drag lasts
  EXPECT_EQ(set, (CollapsedSet{"camera"}));
  const Vec2 in_body{60, k.area.min.y + kHeaderHeight + 20};
  k.h.pointer_to(in_body);
  k.panel(frame);
  ui::record_drop_position(k.h.ui(), in_body);
  k.end_param_drag();
  const int runs = rows.runs;
  for (int i = 0; i < 40; ++i) k.panel(frame);
  EXPECT_EQ(set, (CollapsedSet{"camera"}));
  EXPECT_FALSE(k.expanded("camera"));
  // Slid closed: the body no longer runs.
  const int after = rows.runs;
  k.panel(frame);
  EXPECT_EQ(rows.runs, after);
  EXPECT_GT(after, runs - 1);
}

TEST(AutoExpand, SettleAndRolloverByTheirRules) {
  ui::AutoExpandState s;
  const tk::Id id = ui::collapsing_board_id("x");
  s.expanded.insert(id.value);
  s.expanded_rects[id.value] = {{0, 0}, {10, 10}};
  ui::roll_over_pass(s, 1, true);
  ui::roll_over_pass(s, 2, false);
  EXPECT_TRUE(s.was_dragging);
  s.drop_pos = Vec2{10, 10};  // on the edge: inside
  EXPECT_FALSE(ui::settle_after_drop(s, id, false));
  EXPECT_FALSE(s.expanded.contains(id.value));
  ui::roll_over_pass(s, 2, false);  // the same pass changes nothing
  EXPECT_TRUE(s.drop_pos.has_value());
  ui::roll_over_pass(s, 3, false);
  EXPECT_FALSE(s.drop_pos.has_value());
  EXPECT_FALSE(s.was_dragging);
}

}  // namespace auto_expand_test
