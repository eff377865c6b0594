// Collapsing boards in both forms (toolkit state and collapsed set), the
// header and its extras, the slide over a measured height, culling, the
// closed-state marks, and plain boards.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "app/ui/components/icon_button.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/theme/context_menu.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "board_harness.hpp"

namespace board_behaviour_test {

using namespace board_test;
using ui::CollapsedSet;
using ui::CollapsingBoard;
namespace roles = quorvexia::app::ui::roles;
namespace icons = quorvexia::app::ui::icon_font::icons;

const auto kDark = quorvexia::app::ui::theme::ThemeColors::dark();
constexpr Vec2 kOnTitle{60, 20};

struct HookLog {
  static inline std::vector<std::pair<ui::ParameterOwner, Rect>> hidden;
};

TEST(CollapsingBoard, HeaderClickTogglesAndEditsTheSetInTheSameFrame) {
  BoardHarness k;
  CollapsedSet set{"camera", "dotter"};
  Rows rows;
  bool seen_in_frame = true;
  auto frame = [&](Region& r) {
    CollapsingBoard{.title = "Camera", .name = "camera"}.show(r, set, rows);
    seen_in_frame = set.contains("camera");
  };
  k.panel(frame);
  EXPECT_EQ(rows.runs, 0);
  k.click_at(kOnTitle);
  k.panel(frame);
  EXPECT_FALSE(seen_in_frame);
  EXPECT_EQ(set, (CollapsedSet{"dotter"}));
  k.h.advance(1.0);  // not a double click
  k.click_at(kOnTitle);
  k.panel(frame);
  EXPECT_TRUE(seen_in_frame);
  EXPECT_EQ(set, (CollapsedSet{"camera", "dotter"}));
}

TEST(CollapsingBoard, EnterOnTheFocusedHeaderToggles) {
  BoardHarness k;
  CollapsedSet set;
  auto frame = [&](Region& r) { CollapsingBoard{.title = "Camera", .name = "camera"}.show(r, set, Rows{}); };
  k.click_at(kOnTitle);  // focuses and closes
  k.panel(frame);
  EXPECT_TRUE(set.contains("camera"));
  k.h.key(tk::Key::Enter);
  k.panel(frame);
  EXPECT_FALSE(set.contains("camera"));
}

TEST(CollapsingBoard, DoubleClickTogglesOnceAndLeavesTheFlagForOneReader) {
  BoardHarness k;
  CollapsedSet set{"library_pack_3"};
  auto frame = [&](Region& r) {
    CollapsingBoard{.title = "Pack", .name = "library_pack_3"}.show(r, set, Rows{});
  };
  k.click_at(kOnTitle);
  k.panel(frame);
  k.click_at(kOnTitle);
  k.panel(frame);
  EXPECT_FALSE(set.contains("library_pack_3"));  // opened by the first click, not closed by the second
  EXPECT_TRUE(ui::take_header_double_click(k.h.ui(), "library_pack_3"));
  EXPECT_FALSE(ui::take_header_double_click(k.h.ui(), "library_pack_3"));
}

TEST(CollapsingBoard, ClicksOnTheSwitchOrTheExtrasNeverToggle) {
  BoardHarness k;
  CollapsedSet set;
  ui::BoardSwitch enable{.on = false};
  Rect extra_rect;
  int extra_clicks = 0;
  auto extras = [&](Region& r) {
    const tk::Response e = ui::icon_button::icon_button(r, icons::plus);
    extra_rect = e.rect;
    extra_clicks += e.clicked_primary();
  };
  auto frame = [&](Region& r) {
    CollapsingBoard{.title = "Dotter", .name = "dotter", .enable_switch = &enable, .header_extras = extras}
        .show(r, set, Rows{});
  };
  k.panel(frame);
  ASSERT_FALSE(enable.rect.empty());
  EXPECT_LT(extra_rect.max.x, enable.rect.min.x);  // extras left of the switch

  k.click_at(enable.rect.center());
  k.panel(frame);
  EXPECT_TRUE(enable.on);
  EXPECT_TRUE(enable.changed);
  EXPECT_TRUE(set.empty());

  k.h.advance(1.0);
  k.click_at(extra_rect.center());
  k.panel(frame);
  EXPECT_EQ(extra_clicks, 1);
  EXPECT_TRUE(set.empty());

  // The gap between the extra and the switch belongs to neither: the click
  // area ends at the extras' left edge.
  k.h.advance(1.0);
  k.click_at({(extra_rect.max.x + enable.rect.min.x) * 0.5f, enable.rect.center().y});
  k.panel(frame);
  EXPECT_TRUE(set.empty());

  k.h.advance(1.0);
  k.click_at(kOnTitle);
  k.panel(frame);
  EXPECT_TRUE(set.contains("dotter"));
}

TEST(CollapsingBoard, FirstOpenSlidesTowardTenPointsMeasuresAndAsksForADiscard) {
  BoardHarness k;
  CollapsedSet set{"camera"};
  Rows rows;
  Rect used;
  auto frame = [&](Region& r) {
    CollapsingBoard{.title = "Camera", .name = "camera"}.show(r, set, rows);
    used = r.lay.used();
  };
  k.panel(frame);
  EXPECT_EQ(k.discard(), nullptr);
  k.click_at(kOnTitle);
  k.panel(frame);  // the click: the slide starts next frame
  EXPECT_EQ(rows.runs, 0);
  k.panel(frame);
  ASSERT_EQ(rows.runs, 1);
  const float first_shown = used.height() - kHeaderHeight;
  EXPECT_GT(first_shown, 0.0f);
  EXPECT_LE(first_shown, 10.0f);  // the slide toward the placeholder height
  ASSERT_NE(k.discard(), nullptr);
  EXPECT_EQ(k.discard()->frame, k.h.ui().frame());
  EXPECT_EQ(k.discard()->reason, "collapsing board measured its height");
  k.panel(frame);
  EXPECT_GT(used.height() - kHeaderHeight, 10.0f);  // the real height from here on
  EXPECT_LT(k.discard()->frame, k.h.ui().frame());  // measured once only
  for (int i = 0; i < 40; ++i) k.panel(frame);
  EXPECT_EQ(used.height(), kHeaderHeight + 72.0f);
}

TEST(CollapsingBoard, SlidingAllocatesOpennessTimesTheMeasuredHeightAndClips) {
  BoardHarness k;
  CollapsedSet set;
  std::vector<Rect> rows_drawn;
  Rect used;
  auto body = [&](Region& r) {
    for (int i = 0; i < 5; ++i) rows_drawn.push_back(r.lay.allocate(20.0f));
    for (int i = 0; i < 5; ++i)
      tk::Paint(r.ui).fill_rect(rows_drawn[rows_drawn.size() - 5 + i], Color32::gray(9));
  };
  auto frame = [&](Region& r) {
    rows_drawn.clear();
    CollapsingBoard{.title = "Camera", .name = "camera"}.show(r, set, body);
    used = r.lay.used();
  };
  k.panel(frame);  // open from the start: measures once
  k.panel(frame);
  const float full = used.height() - kHeaderHeight;
  EXPECT_EQ(full, 2 + 5 * 20 + 4 * 4 + 2);
  k.click_at(kOnTitle);
  k.panel(frame);
  k.panel(frame);
  k.panel(frame);
  const float shown = used.height() - kHeaderHeight;
  ASSERT_GT(shown, 0.0f);
  ASSERT_LT(shown, full);
  // The rows are laid out in full and clipped at the slide's edge.
  ASSERT_EQ(rows_drawn.size(), 5u);
  EXPECT_GT(rows_drawn.back().max.y, used.max.y);
  EXPECT_FALSE(k.h.ui().clip().intersect(rows_drawn.back()).empty());
}

TEST(CollapsingBoard, OffScreenOpenBoardReservesItsHeightWithoutRunningTheBody) {
  BoardHarness k;
  CollapsedSet set;
  Rows rows;
  bool result = true;
  Rect used;
  const Rect view{{0, 0}, {1280, 300}};
  bool scrolled = false;
  auto frame = [&](Region& r) {
    r.lay.allocate(scrolled ? 400.0f : 10.0f);
    result = CollapsingBoard{.title = "Camera", .name = "camera"}.show(r, set, rows);
    used = r.lay.used();
  };
  k.panel(frame, view);
  k.panel(frame, view);
  EXPECT_EQ(rows.runs, 2);
  scrolled = true;
  k.panel(frame, view);
  EXPECT_EQ(rows.runs, 2);
  EXPECT_FALSE(result);
  EXPECT_EQ(used.height(), 400.0f + kHeaderHeight + 72.0f);
}

TEST(CollapsingBoard, ACulledBodyHandsTheHighlightToItsReservedPlace) {
  BoardHarness k;
  HookLog::hidden.clear();
  ui::BoardServices::install(k.h.ui(),
                             {.mark_hidden_owner = [](tk::Ui&, const ui::ParameterOwner& o, Rect r) {
                               HookLog::hidden.push_back({o, r});
                             }});
  CollapsedSet set;
  const ui::ParameterOwner modulator{ui::ParameterOwner::Kind::Modulator, 4};
  float offset = 10.0f;
  auto frame = [&](Region& r) {
    r.lay.allocate(offset);
    CollapsingBoard{.owner = modulator, .title = "Oscillator 1", .name = "modulator_4"}.show(r, set, Rows{});
  };
  const Rect view{{0, 0}, {1280, 300}};
  k.panel(frame, view);
  EXPECT_TRUE(HookLog::hidden.empty());  // open and shown: highlights land on the controls
  offset = 400.0f;
  k.panel(frame, view);
  ASSERT_EQ(HookLog::hidden.size(), 1u);
  EXPECT_EQ(HookLog::hidden[0].first, modulator);
  EXPECT_EQ(HookLog::hidden[0].second.min.y, k.area.min.y + 400.0f + kHeaderHeight);
  EXPECT_EQ(HookLog::hidden[0].second.height(), 72.0f);
}

TEST(CollapsingBoard, LeadingPieceSitsBetweenCaretAndTitleAndTheContextMenuNeverToggles) {
  BoardHarness k;
  CollapsedSet set;
  auto frame = [&](Region& r) {
    CollapsingBoard{
        .title = "Noise 1",
        .name = "modulator_9",
        .leading =
            [](Region& row) {
              const Rect dot = row.lay.allocate(tk::Vec2{14, 14});
              tk::Paint(row.ui).fill_rect(dot, Color32::opaque(0, 212, 255));
            },
        .context_menu = [](quorvexia::app::ui::theme::ContextMenu& menu) { menu.item("Duplicate"); }}
        .show(r, set, Rows{});
  };
  k.h.pointer_to(kOnTitle);
  k.h.press(tk::PointerButton::Secondary);
  k.h.release(tk::PointerButton::Secondary);
  k.panel(frame);
  k.panel(frame);
  EXPECT_TRUE(set.empty());
  EXPECT_NE(k.h.drawn().find_text("Duplicate"), nullptr);
  const auto* caret = k.h.drawn().find_text(icons::caret_down.glyph());
  const auto* title = k.h.drawn().find_text("Noise 1");
  const tk::DrawRecorder::Fill* dot = nullptr;
  for (const auto& f : k.h.drawn().fills())
    if (f.color == Color32::opaque(0, 212, 255)) dot = &f;
  ASSERT_NE(caret, nullptr);
  ASSERT_NE(title, nullptr);
  ASSERT_NE(dot, nullptr);
  EXPECT_GT(dot->rect.min.x, k.area.min.x + 5.0f);
  EXPECT_LT(dot->rect.max.x, title->position.x);
}

TEST(CollapsingBoard, TwoViewsWithOneNameShareAnimationAndHeight) {
  BoardHarness k;
  CollapsedSet first_view, second_view;
  auto frame_a = [&](Region& r) {
    CollapsingBoard{.title = "Camera", .name = "camera"}.show(r, first_view, Rows{});
  };
  k.panel(frame_a);  // measures in the first view
  Rect used;
  Rows rows;
  auto frame_b = [&](Region& r) {
    CollapsingBoard{.title = "Camera", .name = "camera"}.show(r, second_view, rows);
    used = r.lay.used();
  };
  k.panel(frame_b);
  EXPECT_EQ(used.height(), kHeaderHeight + 72.0f);
  EXPECT_LT(k.discard()->frame, k.h.ui().frame());  // no second measurement
}

TEST(CollapsingBoard, ClosedBoardRingsItsHeaderAndHandsTheHighlightToIt) {
  BoardHarness k;
  HookLog::hidden.clear();
  ui::BoardServices::install(k.h.ui(),
                             {.mark_hidden_owner =
                                  [](tk::Ui&, const ui::ParameterOwner& o, Rect r) {
                                    HookLog::hidden.push_back({o, r});
                                  },
                              .highlight_color = [](tk::Ui&, ui::TourTarget t) -> std::optional<Color32> {
                                if (t.value == 7) return Color32::opaque(255, 248, 13);
                                return std::nullopt;
                              }});
  const ui::TourTarget targets[] = {{3}, {7}};
  const ui::ParameterOwner camera{ui::ParameterOwner::Kind::Camera};
  CollapsedSet set{"camera"};
  auto frame = [&](Region& r) {
    CollapsingBoard{.owner = camera, .title = "Camera", .name = "camera", .tour_targets = targets}.show(
        r, set, Rows{});
  };
  k.panel(frame);
  const Rect header{k.area.min, {k.area.max.x, k.area.min.y + kHeaderHeight}};
  ASSERT_EQ(k.h.drawn().strokes().size(), 1u);
  const auto& ring = k.h.drawn().strokes()[0];
  EXPECT_EQ(ring.rect, header.expand(3.0f));
  EXPECT_EQ(ring.width, 2.0f);
  EXPECT_EQ(ring.radius, 6.0f);
  EXPECT_EQ(ring.align, 2);  // outside
  EXPECT_EQ(ring.color, Color32::opaque(255, 248, 13));
  ASSERT_EQ(HookLog::hidden.size(), 1u);
  EXPECT_EQ(HookLog::hidden[0].first, camera);
  EXPECT_EQ(HookLog::hidden[0].second, header);

  set.clear();
  for (int i = 0; i < 40; ++i) k.panel(frame);
  EXPECT_TRUE(k.h.drawn().strokes().empty());
}

float caret_radians(BoardHarness& k) {
  const auto* caret = k.h.drawn().find_text(icons::caret_down.glyph());
  EXPECT_NE(caret, nullptr);
  return caret ? caret->radians : NAN;
}

TEST(CollapsingBoard, ToolkitBoardStartsClosedAndTheCaretTurnsWithTheOpenness) {
  BoardHarness k;
  Rows rows;
  auto frame = [&](Region& r) {
    CollapsingBoard{.title = "Shortcuts", .name = "beam_shortcuts", .default_open = false}.show(r, rows);
  };
  k.panel(frame);
  k.panel(frame);
  EXPECT_EQ(rows.runs, 0);
  EXPECT_FLOAT_EQ(caret_radians(k), -std::numbers::pi_v<float> / 2);
  k.click_at(kOnTitle);
  k.panel(frame);
  k.panel(frame);
  k.panel(frame);
  k.panel(frame);  // three frames of 1/60 into the toolkit's 0.1 s
  EXPECT_NEAR(caret_radians(k), -std::numbers::pi_v<float> / 4, 1e-4f);
  EXPECT_GT(rows.runs, 0);
  for (int i = 0; i < 10; ++i) k.panel(frame);
  EXPECT_FLOAT_EQ(caret_radians(k), 0.0f);
}

TEST(CollapsingBoard, CaretToneFollowsActiveAndTheTitleKeepsItsTone) {
  for (bool active : {false, true}) {
    BoardHarness k;
    k.panel([&](Region& r) {
      CollapsingBoard{.title = "Color", .name = "color", .active = active}.show(r, Rows{});
    });
    k.panel([&](Region& r) {
      CollapsingBoard{.title = "Color", .name = "color", .active = active}.show(r, Rows{});
    });
    const auto* caret = k.h.drawn().find_text(icons::caret_down.glyph());
    const auto* title = k.h.drawn().find_text("Color");
    ASSERT_NE(caret, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(caret->color, active ? Color32(240, 241, 241, 255) : Color32(113, 114, 114, 128));
    EXPECT_EQ(caret->size, 10.0f);
    EXPECT_EQ(title->color, Color32(193, 196, 200, 255));
    EXPECT_EQ(title->size, 12.0f);
  }
}

TEST(CollapsingBoard, IdIsTheFixedPairAndApplyToggleEditsTheSet) {
  EXPECT_EQ(ui::collapsing_board_id("macros_board"), tk::Id::of("collapsing_board").with("macros_board"));
  EXPECT_NE(ui::collapsing_board_id("a"), ui::collapsing_board_id("b"));
  CollapsedSet set{"a"};
  ui::apply_collapsed_toggle(set, "a", true);
  ui::apply_collapsed_toggle(set, "missing", true);
  EXPECT_TRUE(set.empty());
  ui::apply_collapsed_toggle(set, "b", false);
  ui::apply_collapsed_toggle(set, "b", false);
  EXPECT_EQ(set, (CollapsedSet{"b"}));
}

TEST(CollapsingBoard, BodyStartsTwoBelowTheHeaderAndSpansTheWidth) {
  BoardHarness k;
  Rect row;
  k.panel([&](Region& r) {
    CollapsingBoard{.title = "Camera", .name = "camera"}.show(
        r, [&](Region& b) { row = b.lay.allocate(20.0f); });
  });
  EXPECT_EQ(row.min.y, k.area.min.y + kHeaderHeight + 2.0f);
  EXPECT_EQ(row.width(), k.area.width());
}

TEST(PlainBoard, TitleExtrasAtTheRightEdgeAndTheBodysResult) {
  BoardHarness k;
  Rect extra, body_row;
  int result = 0;
  k.panel([&](Region& r) {
    result = ui::Board{
        .title = "Output Groups", .header_extras = [&](Region& e) {
          extra = ui::icon_button::icon_button(e, icons::plus).rect;
        }}.show_inner(r, [&](Region& b) {
      body_row = b.lay.allocate(tk::Vec2{10, 20});
      return 7;
    });
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(extra.max.x, k.area.max.x);
  EXPECT_EQ(body_row.min.y, k.area.min.y + 18.0f);  // right below the title row
  const auto* title = k.h.drawn().find_text("Output Groups");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->position.x, k.area.min.x);
  EXPECT_EQ(title->color, roles::board_title(kDark));
}

}  // namespace board_behaviour_test
