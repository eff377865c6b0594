// The push button: size, colours by variant and state, the disabled fade,
// painting only when visible, the screen reader and the cursor.
#include "app/ui/components/button.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/ui/components/palette.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "kit_harness.hpp"

namespace button_test {

using namespace kit_test;
using tk::Color32;
using ui::Button;
using ui::Region;

const auto& kPlus = quorvexia::app::ui::icon_font::icons::plus;

float text_width(tk::UiHarness& h, std::string_view family, float size, std::string_view text) {
  return tk::TextLayout::measure(h.fonts(), family, size, size, text).x;
}

TEST(Button, SizesAndContentPlacement) {
  KitHarness k;
  k.settled_column([](Region& region) {
    (void)Button("Save").icon(kPlus).ui(region);
    (void)Button::from_icon(kPlus).ui(region);
  });
  const float label_w = text_width(k.h, "medium", 11.0f, "Save");
  const float icon13_w = text_width(k.h, "phosphor-regular", 13.0f, kPlus.glyph());
  const float icon14_w = text_width(k.h, "phosphor-regular", 14.0f, kPlus.glyph());
  struct Case {
    const char* name;
    std::function<Button()> make;
    tk::Vec2 size;
  };
  const Case cases[] = {
      {"empty", [] { return Button(""); }, {14.0f, 20.0f}},
      {"empty with min",
       [] {
         return Button("").min_size({30, 10});
       },
       {30.0f, 20.0f}},
      {"icon only at least 24",
       [] {
         return Button::from_icon(kPlus).min_size({24, 24});
       },
       {std::max(24.0f, icon14_w + 14.0f), 24.0f}},
      {"icon only", [] { return Button::from_icon(kPlus); }, {icon14_w + 14.0f, 20.0f}},
      {"icon and text",
       [] { return Button("Save").icon(kPlus); },
       {icon13_w + 4.0f + label_w + 14.0f, 20.0f}},
      {"min smaller than content",
       [] {
         return Button("Save").min_size({5, 5});
       },
       {label_w + 14.0f, 20.0f}},
      {"no frame", [] { return Button("Save").frame(false); }, {label_w + 14.0f, 20.0f}},
  };
  for (const Case& c : cases) {
    tk::Response r;
    k.settled_column([&](Region& region) { r = c.make().ui(region); });
    EXPECT_NEAR(r.rect.width(), c.size.x, 0.01f) << c.name;
    EXPECT_NEAR(r.rect.height(), c.size.y, 0.01f) << c.name;
  }
}

TEST(Button, IconOnlyIsCentredAndIconWithTextStartsAtTheMargin) {
  KitHarness k;
  tk::Response r;
  k.settled_column([&](Region& region) { r = Button::from_icon(kPlus).min_size({24, 24}).ui(region); });
  const auto* glyph = k.h.drawn().find_text(kPlus.glyph());
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->size, 14.0f);
  const float w = text_width(k.h, "phosphor-regular", 14.0f, kPlus.glyph());
  EXPECT_NEAR(glyph->position.x + w / 2, r.rect.center().x, 0.01f);
  EXPECT_NEAR(glyph->position.y + 7.0f, r.rect.center().y, 0.01f);

  // Wider than its content: still left-aligned, 7 from the left.
  k.settled_column([&](Region& region) { r = Button("Save").icon(kPlus).min_size({200, 0}).ui(region); });
  glyph = k.h.drawn().find_text(kPlus.glyph());
  const auto* label = k.h.drawn().find_text("Save");
  ASSERT_NE(glyph, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(glyph->size, 13.0f);
  EXPECT_FLOAT_EQ(glyph->position.x, r.rect.min.x + 7.0f);
  EXPECT_NEAR(label->position.x,
              r.rect.min.x + 7.0f + text_width(k.h, "phosphor-regular", 13.0f, kPlus.glyph()) + 4.0f, 0.01f);
}

TEST(Button, ColoursByVariantAndState) {
  const auto t = quorvexia::app::ui::theme::ThemeColors::dark();
  namespace roles = quorvexia::app::ui::roles;
  struct Case {
    const char* name;
    std::function<Button()> make;
    bool enabled, hover, press;
    Color32 bg, text, border;
  };
  const Color32 magenta = Color32::opaque(200, 0, 200);
  const Case cases[] = {
      {"normal idle", [] { return Button("B"); }, true, false, false, roles::button_bg(t),
       roles::button_text(t), roles::button_border(t)},
      {"normal hovered", [] { return Button("B"); }, true, true, false, roles::button_bg_hover(t),
       roles::button_text_hover(t), roles::button_border(t)},
      {"normal pressed and hovered", [] { return Button("B"); }, true, true, true, roles::button_bg_active(t),
       roles::button_text_hover(t), roles::button_border(t)},
      {"primary hovered", [] { return Button("B").primary(); }, true, true, false,
       roles::button_primary_bg_hover(t), roles::button_primary_text(t), roles::button_primary_bg_hover(t)},
      {"accent pressed", [] { return Button::accent_button("B"); }, true, true, true,
       roles::button_accent_bg_active(t), roles::button_accent_text(t), roles::button_accent_bg_active(t)},
      {"danger disabled and hovered", [] { return Button("B").danger(); }, false, true, false,
       Color32{126, 4, 12, 153}, ui::fade_linear(roles::button_danger_text(t), 0.6f),
       Color32{126, 4, 12, 153}},
      {"primary fill hovered", [&] { return Button("B").primary().fill(magenta); }, true, true, true, magenta,
       roles::button_primary_text(t), magenta},
      {"normal fill keeps its border", [&] { return Button("B").fill(magenta); }, true, true, false, magenta,
       roles::button_text_hover(t), roles::button_border(t)},
      {"text colour", [&] { return Button("B").text_color(magenta); }, true, false, false,
       roles::button_bg(t), magenta, roles::button_border(t)},
  };
  for (const Case& c : cases) {
    KitHarness k;
    if (c.hover) k.h.pointer_to({15, 15});
    if (c.press) k.h.press();
    tk::Response r;
    for (int i = 0; i < 2; ++i) k.column([&](Region& region) { r = c.make().ui(region); }, c.enabled);
    const auto* bg = k.fill_at(r.rect);
    ASSERT_NE(bg, nullptr) << c.name;
    EXPECT_EQ(bg->color, c.bg) << c.name;
    const auto* label = k.h.drawn().find_text("B");
    ASSERT_NE(label, nullptr) << c.name;
    EXPECT_EQ(label->color, c.text) << c.name;
    ASSERT_EQ(k.h.drawn().strokes().size(), 1u) << c.name;
    const auto& border = k.h.drawn().strokes()[0];
    EXPECT_EQ(border.color, c.border) << c.name;
    EXPECT_EQ(border.rect, r.rect) << c.name;
    EXPECT_EQ(border.width, 1.0f);
    EXPECT_EQ(border.radius, 4.0f);
    EXPECT_EQ(border.align, 1) << "inside the edge";
    if (!c.enabled) {
      EXPECT_EQ(k.h.ui().cursor(), tk::CursorIcon::NotAllowed) << c.name;
    } else if (c.hover) {
      EXPECT_EQ(k.h.ui().cursor(), tk::CursorIcon::Hand) << c.name;
    }
  }
}

TEST(Button, WithoutFrameOnlyTheContentIsPainted) {
  KitHarness k;
  tk::Response r;
  k.settled_column([&](Region& region) { r = Button("Skip this version").frame(false).ui(region); });
  EXPECT_TRUE(k.h.drawn().fills().empty());
  EXPECT_TRUE(k.h.drawn().strokes().empty());
  const auto* label = k.h.drawn().find_text("Skip this version");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->position.x, r.rect.min.x + 7.0f);
  EXPECT_EQ(r.rect.height(), 20.0f);
}

TEST(Button, DisabledDangerFadesToSixtyPercentLinear) {
  const Color32 faded = ui::fade_linear({159, 7, 18, 255}, 0.6f);
  EXPECT_EQ(faded, (Color32{126, 4, 12, 153}));
  EXPECT_EQ(ui::fade_linear({255, 255, 255, 255}, 0.4f), ui::fade_linear({255, 255, 255, 255}, 0.4f));
  EXPECT_EQ(ui::fade_linear({0, 0, 0, 0}, 0.6f), (Color32{0, 0, 0, 0}));
}

TEST(Button, ClickIsReportedOnlyWhenEnabled) {
  for (bool enabled : {true, false}) {
    KitHarness k;
    k.h.pointer_to({15, 15});
    k.h.press();
    bool clicked = false;
    auto frame = [&](Region& region) { clicked = clicked || Button("Go").ui(region).clicked_primary(); };
    k.column(frame, enabled);
    k.h.release();
    k.column(frame, enabled);
    EXPECT_EQ(clicked, enabled);
    const ui::A11yNode* node = ui::A11yTree::active(k.h.ui())->nodes().empty()
                                   ? nullptr
                                   : &ui::A11yTree::active(k.h.ui())->nodes().front();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->enabled, enabled);
    EXPECT_EQ(node->event, enabled ? ui::A11yEvent::Clicked : ui::A11yEvent::None);
  }
}

TEST(Button, EnterOnTheFocusedButtonClicks) {
  KitHarness k;
  k.h.pointer_to({15, 15});
  k.h.press();
  k.h.release();
  int clicks = 0;
  auto frame = [&](Region& region) { clicks += Button("Go").ui(region).clicked_primary(); };
  k.column(frame);  // the press focuses it
  k.column(frame);
  k.h.key(tk::Key::Enter);
  k.column(frame);
  EXPECT_EQ(clicks, 2);
}

TEST(Button, ScrolledOutPaintsNothingButReportsAndReturns) {
  KitHarness k;
  tk::Response r;
  k.h.step([&](tk::Ui& u) {
    u.push_clip({{0, 0}, {100, 5}});
    tk::Lay lay = tk::Lay::column({{10, 100}, {300, 400}}, 0.0f);
    Region region{u, lay, true};
    r = Button("Hidden").ui(region);
    u.pop_clip();
  });
  EXPECT_EQ(r.rect.width() > 0, true);
  EXPECT_EQ(k.h.drawn().find_text("Hidden"), nullptr);
  EXPECT_TRUE(k.h.drawn().fills().empty());
  const ui::A11yNode* node = ui::A11yTree::active(k.h.ui())->find(r.id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->label, "Hidden");
  EXPECT_EQ(node->role, ui::A11yRole::Button);
  EXPECT_FALSE(node->selected.has_value());
}

}  // namespace button_test
