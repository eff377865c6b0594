// Icon buttons, block buttons, badges, the broken badge, headings and the
// panel utilities: sizes, colours by state, cursors and the screen reader.
#include <gtest/gtest.h>

#include <string>

#include "app/ui/board/board_separator.hpp"
#include "app/ui/components/badge.hpp"
#include "app/ui/components/block_button.hpp"
#include "app/ui/components/broken_badge.hpp"
#include "app/ui/components/icon_button.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/components/panel.hpp"
#include "app/ui/components/panel_heading.hpp"
#include "app/ui/components/section_header.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "kit_harness.hpp"

namespace small_widgets_test {

using namespace kit_test;
using tk::Color32;
using ui::Region;
namespace icons = quorvexia::app::ui::icon_font::icons;
namespace roles = quorvexia::app::ui::roles;
namespace ib = quorvexia::app::ui::icon_button;
namespace bb = quorvexia::app::ui::block_button;

const quorvexia::app::ui::theme::ThemeColors kDark = quorvexia::app::ui::theme::ThemeColors::dark();

TEST(IconButton, GlyphColourByState) {
  struct Case {
    const char* name;
    bool enabled, hovered, on;
    Color32 color;
    tk::CursorIcon cursor;
  };
  const Case cases[] = {
      {"idle", true, false, false, roles::icon_idle(kDark), tk::CursorIcon::Default},
      {"hovered keeps the default cursor", true, true, false, roles::icon_hover(kDark),
       tk::CursorIcon::Default},
      {"on", true, false, true, roles::accent(kDark), tk::CursorIcon::Default},
      {"on and hovered", true, true, true, roles::accent(kDark), tk::CursorIcon::Default},
      {"on and disabled", false, false, true, roles::icon_disabled(kDark), tk::CursorIcon::Default},
      {"disabled and hovered", false, true, false, roles::icon_disabled(kDark), tk::CursorIcon::NotAllowed},
  };
  for (const Case& c : cases) {
    KitHarness k;
    if (c.hovered) k.h.pointer_to({15, 15});
    tk::Response r;
    k.settled_column([&](Region& region) { r = ib::icon_button_toggle(region, icons::plus, false, c.on); },
                     c.enabled);
    EXPECT_EQ(r.rect.size(), (tk::Vec2{20, 20})) << c.name;
    const auto* glyph = k.h.drawn().find_text(icons::plus.glyph());
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->color, c.color) << c.name;
    EXPECT_EQ(glyph->size, 14.0f);
    EXPECT_EQ(k.h.ui().cursor(), c.cursor) << c.name;
    const ui::A11yNode* node = ui::A11yTree::active(k.h.ui())->find(r.id);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->enabled) << "announced enabled even in a disabled region";
    EXPECT_TRUE(node->label.empty());
    EXPECT_EQ(node->selected, c.on ? std::optional<bool>(true) : std::nullopt) << c.name;
  }
}

TEST(IconButton, LargeFormAndTheButtonAtARectangle) {
  KitHarness k;
  tk::Response large, at;
  const tk::Rect close{{300, 10}, {324, 34}};
  k.h.pointer_to({310, 20});
  k.settled_column([&](Region& region) {
    large = ib::icon_button_toggle(region, icons::plus, true, false);
    at = ib::icon_button_at(region, tk::Id::of("close"), icons::x, true, close);
  });
  EXPECT_EQ(large.rect.size(), (tk::Vec2{24, 24}));
  EXPECT_EQ(at.rect, close);
  EXPECT_TRUE(at.hovered);
  const auto* x = k.h.drawn().find_text(icons::x.glyph());
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->size, 18.0f);
  EXPECT_EQ(x->color, roles::icon_hover(kDark));
}

TEST(IconButton, DangerIsEightyPercentIdleAndFullWhenHovered) {
  EXPECT_EQ(ui::scale_channels(roles::danger(kDark), 0.8f), (Color32{0xc9, 0x23, 0x2b, 204}));
  for (bool hovered : {false, true}) {
    KitHarness k;
    if (hovered) k.h.pointer_to({15, 15});
    k.settled_column([&](Region& region) { ib::icon_button_danger(region); });
    const auto* glyph = k.h.drawn().find_text(icons::trash.glyph());
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->color, hovered ? roles::danger(kDark) : Color32(0xc9, 0x23, 0x2b, 204));
    EXPECT_EQ(k.h.ui().cursor(), tk::CursorIcon::Default);
  }
}

TEST(BlockButton, SizesAndStyles) {
  EXPECT_EQ(bb::style_from(0), bb::BlockStyle::Primary);
  EXPECT_EQ(bb::style_from(1), bb::BlockStyle::Secondary);
  for (std::uint32_t v : {2u, 3u, 7u, 1000u}) EXPECT_EQ(bb::style_from(v), bb::BlockStyle::Ghost) << v;

  KitHarness k;
  tk::Response inline_button, tall_row;
  float expected_width = 0;
  k.settled_column([&](Region& region) {
    inline_button = bb::sized_button(region, "Add Laser", true, 0, false, false);
    tall_row = bb::sized_button(region, "Got it", true, 0, true, true);
    expected_width = tk::TextLayout::measure(k.h.fonts(), "medium", 14.0f, 14.0f, "Add Laser").x + 40.0f;
  });
  EXPECT_NEAR(inline_button.rect.width(), expected_width, 0.01f);
  EXPECT_EQ(inline_button.rect.height(), 40.0f);
  EXPECT_EQ(tall_row.rect.width(), k.area.width());
  EXPECT_EQ(tall_row.rect.height(), 42.0f);
}

TEST(BlockButton, ColoursEnabledDisabledHovered) {
  struct Case {
    const char* name;
    std::uint32_t style;
    bool enabled, hovered, tall;
    std::optional<Color32> bg;
    Color32 text;
    bool shadow;
    tk::CursorIcon cursor;
  };
  const Case cases[] = {
      {"primary", 0, true, false, false, roles::block_primary_bg(kDark), roles::block_primary_text(kDark),
       true, tk::CursorIcon::Default},
      {"primary hovered", 0, true, true, false, roles::block_primary_bg_hover(kDark),
       roles::block_primary_text(kDark), true, tk::CursorIcon::Hand},
      {"primary disabled keeps its shadow", 0, false, true, false, roles::block_primary_bg_disabled(kDark),
       roles::block_primary_text_disabled(kDark), true, tk::CursorIcon::NotAllowed},
      {"secondary disabled fades and never hovers", 1, false, true, false,
       ui::fade_linear(roles::block_secondary_bg(kDark), 0.4f),
       ui::fade_linear(roles::block_secondary_text(kDark), 0.4f), false, tk::CursorIcon::NotAllowed},
      {"ghost idle", 7, true, false, false, std::nullopt, roles::text_secondary(kDark), false,
       tk::CursorIcon::Default},
      {"ghost hovered", 2, true, true, false, roles::block_ghost_bg_hover(kDark), roles::text_primary(kDark),
       false, tk::CursorIcon::Hand},
  };
  for (const Case& c : cases) {
    KitHarness k;
    if (c.hovered) k.h.pointer_to({20, 20});
    tk::Response r;
    k.settled_column(
        [&](Region& region) { r = bb::sized_button(region, "Next", c.enabled, c.style, false, c.tall); });
    const auto* bg = k.fill_at(r.rect);
    EXPECT_EQ(bg != nullptr, c.bg.has_value()) << c.name;
    if (bg && c.bg) {
      EXPECT_EQ(bg->color, *c.bg) << c.name;
    }
    const auto* label = k.h.drawn().find_text("Next");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->color, c.text) << c.name;
    EXPECT_EQ(!k.h.drawn().shadows().empty(), c.shadow) << c.name;
    EXPECT_EQ(k.h.ui().cursor(), c.cursor) << c.name;
  }
}

TEST(BlockButton, TallSecondaryTakesTheEmphasisBorder) {
  for (bool tall : {false, true}) {
    KitHarness k;
    k.settled_column([&](Region& region) { bb::sized_button(region, "Close", true, 1, false, tall); });
    ASSERT_EQ(k.h.drawn().strokes().size(), 1u);
    EXPECT_EQ(k.h.drawn().strokes()[0].color,
              tall ? roles::border_emphasis(kDark) : roles::block_secondary_border(kDark));
  }
}

TEST(BlockButton, FocusRingTwoInsideDarkOnPrimaryWhiteOnSecondary) {
  for (std::uint32_t style : {0u, 1u}) {
    KitHarness k;
    k.h.pointer_to({20, 20});
    k.h.press();
    k.h.release();
    tk::Response r;
    k.settled_column(
        [&](Region& region) { r = bb::sized_button(region, "Next", true, style, false, false); });
    ASSERT_TRUE(r.has_focus);
    const tk::DrawRecorder::Stroke* ring = nullptr;
    for (const auto& s : k.h.drawn().strokes())
      if (s.rect == r.rect.shrink(2.0f)) ring = &s;
    ASSERT_NE(ring, nullptr) << style;
    EXPECT_EQ(ring->color, style == 0 ? roles::block_primary_text(kDark) : roles::text_primary(kDark));
  }
}

TEST(BlockButton, OutsideTheClipAllocatesAndReportsNothing) {
  KitHarness k;
  tk::Response r;
  k.h.step([&](tk::Ui& u) {
    u.push_clip({{0, 0}, {100, 5}});
    tk::Lay lay = tk::Lay::column({{10, 100}, {300, 400}}, 0.0f);
    Region region{u, lay, true};
    r = bb::sized_button(region, "Hidden", true, 0, false, false);
    EXPECT_EQ(lay.used().height(), 40.0f);
    u.pop_clip();
  });
  EXPECT_TRUE(k.h.drawn().texts().empty());
  EXPECT_EQ(ui::A11yTree::active(k.h.ui())->find(r.id), nullptr);
}

TEST(Badge, EmptyTextIsASmallPill) {
  KitHarness k;
  tk::Response r, worded;
  k.settled_column([&](Region& region) {
    r = quorvexia::app::ui::badge::badge(region, "");
    worded = quorvexia::app::ui::badge::badge(region, "LFO");
  });
  EXPECT_EQ(r.rect.size(), (tk::Vec2{16.0f, 10.0f + 4.0f}));
  EXPECT_GT(worded.rect.width(), 16.0f);
  const auto* fill = k.fill_at(r.rect);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->color, roles::badge_bg(kDark));
  const auto* text = k.h.drawn().find_text("LFO");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->color, roles::badge_text(kDark));
  EXPECT_EQ(text->size, 10.0f);
}

TEST(BrokenBadge, CoversAnchorPlusOneToSeventeenAndAllocatesNothing) {
  KitHarness k;
  k.settled_column([&](Region& region) {
    quorvexia::app::ui::broken_badge::paint(region.ui, {100, 200});
    EXPECT_EQ(region.lay.used().width(), 0.0f);
  });
  const auto* glyph = k.h.drawn().find_text(icons::warning.glyph());
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->color, roles::warning(kDark));
  EXPECT_EQ(glyph->size, 14.0f);
  const tk::Vec2 c = tk::Vec2{100, 200} + quorvexia::app::ui::broken_badge::kCentreOffset;
  const float r = quorvexia::app::ui::broken_badge::kRadius;
  EXPECT_EQ(c.x - r, 101.0f);
  EXPECT_EQ(c.x + r, 117.0f);
}

TEST(PanelHeading, SkipsTheNextSeparatorAndAddsItsSpace) {
  KitHarness k;
  float after = 0;
  k.settled_column([&](Region& region) {
    quorvexia::app::ui::panel_heading::panel_heading(region, "Clip");
    after = region.lay.remaining().min.y;
  });
  EXPECT_EQ(after, k.area.min.y + 18.0f + 8.0f);
  const bool* skip = k.h.memory().peek<bool>(quorvexia::app::ui::board_separator::kSkipNextId);
  ASSERT_NE(skip, nullptr);
  EXPECT_TRUE(*skip);
  const auto* title = k.h.drawn().find_text("Clip");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->color, roles::text_primary(kDark));
  EXPECT_EQ(title->size, 12.0f);
}

TEST(SectionHeader, RuleOnTheBottomEdgeAndBandOnlyWhenFilled) {
  for (bool filled : {false, true}) {
    KitHarness k;
    const tk::Rect rect{{0, 0}, {200, 30}};
    k.settled_column([&](Region& region) {
      quorvexia::app::ui::SectionHeader{"Generators", filled}.paint(
          region.ui, rect, {1.0f, Color32::gray(60)}, Color32::gray(20));
    });
    EXPECT_EQ(k.fill_at(rect) != nullptr, filled);
    const auto* title = k.h.drawn().find_text("Generators");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->position.x, 16.0f);
    EXPECT_EQ(title->color, roles::text_secondary(kDark));
  }
}

TEST(Panel, StripSpansTheRegionAndTheDividedPanelSitsAtTheBottom) {
  KitHarness k;
  tk::Rect strip_item, panel_item, body_item;
  k.settled_column([&](Region& region) {
    quorvexia::app::ui::panel::full_width_strip(region, 24.0f, [&](Region& strip) {
      strip_item = strip.lay.allocate(tk::Vec2{30, 24});
      EXPECT_EQ(strip.lay.region().width(), k.area.width());
    });
    quorvexia::app::ui::panel::panel_with_divider(
        region, roles::panel_divider(kDark), 100.0f, [&](Region& p) { panel_item = p.lay.allocate(20.0f); },
        [&](Region& b) { body_item = b.lay.allocate(20.0f); });
  });
  EXPECT_EQ(strip_item.min, k.area.min);
  EXPECT_EQ(panel_item.min.y, k.area.max.y - 100.0f);
  EXPECT_EQ(body_item.min.y, k.area.min.y + 24.0f);
}

}  // namespace small_widgets_test
