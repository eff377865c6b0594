// Context menus in the harness: opening at the pointer, what closes them,
// and their items' look.
#include "app/ui/theme/context_menu.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace theme_context_menu_test {

namespace theme = quorvexia::app::ui::theme;
namespace tk = quorvexia::app::ui::toolkit;

const tk::Rect kWidget{{100, 100}, {300, 140}};
const tk::Id kWidgetId = tk::Id::of("slot");

struct MenuRun {
  tk::UiHarness h;
  std::optional<tk::Rect> shown;
  bool item_hovered = false;

  void frame() {
    h.step([&](tk::Ui& ui) {
      const tk::Response r = ui.interact(kWidget, kWidgetId, tk::Sense::click());
      shown = theme::context_menu_requested(ui, r, [&](theme::ContextMenu& menu) {
        item_hovered = menu.item("Add laser profile").hovered;
        if (menu.item("Close").clicked_primary()) menu.close();
      });
    });
  }
  void click(tk::Vec2 at, tk::PointerButton button) {
    h.pointer_to(at);
    h.press(button);
    frame();
    h.release(button);
    frame();
  }
};

TEST(ContextMenu, OpensAtThePointerAndClosesOnOutsidePressEscapeOrItsContents) {
  using B = tk::PointerButton;
  enum class Close { OutsideRightClick, OutsideLeftClick, Escape, Item };
  for (const Close how : {Close::OutsideRightClick, Close::OutsideLeftClick, Close::Escape, Close::Item}) {
    MenuRun m;
    m.frame();
    EXPECT_FALSE(m.shown);
    m.click({150, 120}, B::Primary);
    EXPECT_FALSE(m.shown) << "a primary click opens nothing";
    m.click({150, 120}, B::Secondary);
    ASSERT_TRUE(m.shown);
    EXPECT_EQ(m.shown->min.x, 150.0f);
    EXPECT_EQ(m.shown->min.y, 120.0f);
    m.frame();
    ASSERT_TRUE(m.shown) << "stays open across frames";
    const tk::Rect menu = *m.shown;
    // A click inside, on the margin between items, keeps it open.
    m.click({menu.min.x + 1.0f, menu.min.y + 1.0f}, B::Primary);
    ASSERT_TRUE(m.shown);
    switch (how) {
      case Close::OutsideRightClick:
        m.click({700, 500}, B::Secondary);
        break;
      case Close::OutsideLeftClick:
        m.click({700, 500}, B::Primary);
        break;
      case Close::Escape:
        m.h.key(tk::Key::Escape);
        m.frame();
        break;
      case Close::Item: {
        // Second item: margin, first row, spacing, then its row.
        const float row = 18.0f + 2 * 2.0f;
        m.click({menu.min.x + 20.0f, menu.min.y + 4.0f + row + 2.0f + row / 2}, B::Primary);
        break;
      }
    }
    m.frame();
    EXPECT_FALSE(m.shown) << static_cast<int>(how);
  }
}

TEST(ContextMenu, HoveredItemTakesTheHoverFillAndMenuTheWindowColours) {
  MenuRun m;
  m.click({150, 120}, tk::PointerButton::Secondary);
  ASSERT_TRUE(m.shown);
  const tk::Rect menu = *m.shown;
  m.h.pointer_to({menu.min.x + 20.0f, menu.min.y + 4.0f + 11.0f});
  m.frame();
  ASSERT_TRUE(m.item_hovered);
  const auto palette = theme::current();
  bool hover_fill = false;
  bool window_fill = false;
  for (const auto& f : m.h.drawn().fills()) {
    if (f.color == palette->hover_bg && f.rect.min.x == menu.min.x + 4.0f) hover_fill = true;
    if (f.color == palette->window_bg && f.rect.min.x == menu.min.x && f.rect.min.y == menu.min.y) window_fill = true;
  }
  EXPECT_TRUE(hover_fill);
  EXPECT_TRUE(window_fill);
  const auto* label = m.h.drawn().find_text("Add laser profile");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->color, palette->text);
}

TEST(ContextMenu, StyleChangesSpacingAndItemLooksOnly) {
  theme::MenuStyle style;
  style.item_spacing_x = 11.0f;
  style.rest.corner_radius = 3.0f;
  theme::context_menu_style(style);
  const auto palette = theme::current();
  EXPECT_EQ(style.item_spacing_x, 11.0f);
  EXPECT_EQ(style.item_spacing_y, 2.0f);
  EXPECT_EQ(style.button_padding.x, 8.0f);
  EXPECT_EQ(style.button_padding.y, 2.0f);
  EXPECT_EQ(style.menu_margin, 4.0f);
  EXPECT_EQ(style.rest.corner_radius, 3.0f);
  EXPECT_EQ(style.rest.weak_fill, tk::Color32::transparent());
  EXPECT_EQ(style.hovered.weak_fill, palette->hover_bg);
  EXPECT_EQ(style.hovered.corner_radius, 4.0f);
  EXPECT_EQ(style.pressed.corner_radius, 4.0f);
  EXPECT_EQ(style.open.corner_radius, 4.0f);
}

}  // namespace theme_context_menu_test
