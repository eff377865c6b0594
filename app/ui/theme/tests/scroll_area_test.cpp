// Themed scroll areas in the harness: handle colour, content colours, scrolling.
#include "app/ui/theme/scroll_area.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>

#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace theme_scroll_area_test {

namespace theme = quorvexia::app::ui::theme;
namespace tk = quorvexia::app::ui::toolkit;

const tk::Rect kArea{{100, 100}, {400, 300}};

bool drew_color(ImDrawData* data, ImU32 color) {
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.col == color) return true;
  return false;
}

TEST(ThemedScrollArea, HandleTakesTheScrollbarColourAndContentKeepsItsOwn) {
  using Area = void (*)(tk::Ui&, tk::Id, tk::Rect, theme::InnerMargin, const theme::ScrollContent&);
  const Area areas[] = {
      [](tk::Ui& ui, tk::Id id, tk::Rect rect, theme::InnerMargin margin, const theme::ScrollContent& content) {
        theme::themed_scroll_vertical(ui, id, rect, margin, content);
      },
      theme::themed_scroll_horizontal, theme::themed_scroll_both};
  for (const Area area : areas) {
    tk::UiHarness h;
    theme::install(theme::ThemeColors::dark(), h.imgui());
    ImU32 button_outside = 0, button_inside = 0, handle_outside = 0, handle_inside = 0;
    std::optional<tk::Rect> first_row;
    auto frame = [&] {
      h.step([&](tk::Ui& ui) {
        button_outside = ImGui::GetColorU32(ImGuiCol_Button);
        handle_outside = ImGui::GetColorU32(ImGuiCol_ScrollbarGrab);
        area(ui, tk::Id::of("list"), kArea, theme::kPanelMargin, [&](tk::Lay& lay) {
          button_inside = ImGui::GetColorU32(ImGuiCol_Button);
          handle_inside = ImGui::GetColorU32(ImGuiCol_ScrollbarGrab);
          first_row = lay.allocate(tk::Vec2{800.0f, 40.0f});
          for (int i = 0; i < 19; ++i) lay.allocate(tk::Vec2{800.0f, 40.0f});
        });
      });
    };
    frame();
    frame();  // the bars show once the content's size is known
    EXPECT_EQ(button_inside, button_outside);
    EXPECT_EQ(handle_inside, handle_outside);
    EXPECT_NE(handle_inside, IM_COL32(0x88, 0x8c, 0x90, 0xff));
    EXPECT_TRUE(drew_color(h.draw_data(), IM_COL32(0x88, 0x8c, 0x90, 0xff)));
    ASSERT_TRUE(first_row);
    EXPECT_EQ(first_row->min.x, kArea.min.x + 16.0f);
    EXPECT_EQ(first_row->min.y, kArea.min.y + 8.0f);
  }
}

TEST(ThemedScrollArea, WheelOverTheAreaScrollsItsContent) {
  tk::UiHarness h;
  tk::Rect first_row;
  auto frame = [&] {
    h.step([&](tk::Ui& ui) {
      theme::themed_scroll_vertical(ui, tk::Id::of("list"), kArea, theme::kCompactMargin, [&](tk::Lay& lay) {
        first_row = lay.allocate(30.0f);
        for (int i = 0; i < 29; ++i) lay.allocate(30.0f);
      });
    });
  };
  frame();
  frame();
  const float top = first_row.min.y;
  h.pointer_to(kArea.center());
  h.wheel({0.0f, -2.0f});
  frame();
  frame();
  EXPECT_LT(first_row.min.y, top);
  // Not past the end: the last row's bottom stays at or below the area's bottom.
  for (int i = 0; i < 100; ++i) {
    h.wheel({0.0f, -5.0f});
    frame();
  }
  EXPECT_GE(first_row.min.y + 30.0f * 30.0f + 8.0f, kArea.max.y - 1.0f);
}

}  // namespace theme_scroll_area_test
