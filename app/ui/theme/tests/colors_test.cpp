// The palette, its slot and the renderer style derived from it.
#include "app/ui/theme/colors.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <string>
#include <thread>

#include "app/ui/toolkit/testing/harness.hpp"

namespace theme_colors_test {

namespace theme = quorvexia::app::ui::theme;
using quorvexia::app::ui::toolkit::Color32;
using quorvexia::app::ui::toolkit::UiHarness;

std::string hex(Color32 c) {
  char text[10];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
  return text;
}

// A style colour back as the premultiplied colour it was made from.
std::string hex(const ImVec4& v) {
  auto byte = [](float f) { return static_cast<std::uint8_t>(f * 255.0f + 0.5f); };
  return hex(Color32::from_unmultiplied(byte(v.x), byte(v.y), byte(v.z), byte(v.w)));
}

TEST(ThemeColors, DarkPaletteHoldsEveryPositionInOrder) {
  const auto entries = theme::ThemeColors::dark().entries();
  ASSERT_EQ(entries.size(), 242u);
  struct Case {
    std::size_t position;
    std::string expected;
  };
  const Case cases[] = {{0, "#fff80dff"},  {1, "#171819ff"},  {43, "#06060606"}, {90, "#07070880"},
                        {112, "#ff0000ff"}, {140, "#292a2b99"}, {162, "#888c90ff"}, {189, "#000000bf"},
                        {231, "#a4a9aeff"}, {232, "#ff3333ff"}, {241, "#ff00d9ff"}};
  for (const Case& c : cases) EXPECT_EQ(hex(entries[c.position]), c.expected) << c.position;

  struct Unmultiplied {
    std::size_t position;
    std::uint8_t r, g, b, a;
  };
  const Unmultiplied given[] = {{56, 140, 140, 60, 200}, {58, 50, 100, 200, 77}, {98, 200, 50, 50, 50},
                                {206, 65, 52, 26, 25},   {212, 28, 57, 142, 25}};
  for (const Unmultiplied& u : given)
    EXPECT_EQ(entries[u.position], Color32::from_unmultiplied(u.r, u.g, u.b, u.a)) << u.position;
  // Premultiplied: no channel exceeds alpha.
  for (std::size_t i = 0; i < entries.size(); ++i)
    EXPECT_TRUE(entries[i].r <= entries[i].a && entries[i].g <= entries[i].a && entries[i].b <= entries[i].a) << i;

  const theme::ThemeColors dark = theme::ThemeColors::dark();
  EXPECT_EQ(entries[3], dark.panel_bg);
  EXPECT_EQ(entries[80], dark.window_bg);
  EXPECT_EQ(entries[88], dark.hover_bg);
  EXPECT_EQ(entries[162], dark.scrollbar);
}

TEST(ThemeColors, ModulatorColorsCycleByTens) {
  struct Case {
    std::uint8_t n;
    std::string expected;
  };
  const Case cases[] = {{9, "#ff00d9ff"}, {19, "#ff00d9ff"}, {29, "#ff00d9ff"}, {0, "#ff3333ff"},
                        {10, "#ff3333ff"}, {250, "#ff3333ff"}, {255, "#00d4ffff"}, {3, "#00f0a8ff"}};
  for (const Case& c : cases) EXPECT_EQ(hex(theme::modulator_color(c.n)), c.expected) << int(c.n);
}

TEST(ThemeColors, SlotStartsDarkAndReadersKeepTheirPaletteAcrossInstall) {
  // A fresh thread has not installed anything.
  std::shared_ptr<const theme::ThemeColors> fresh;
  std::thread([&] { fresh = theme::current(); }).join();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(*fresh, theme::ThemeColors::dark());

  UiHarness h;
  const auto before = theme::current();
  theme::ThemeColors changed = theme::ThemeColors::dark();
  changed.accent = Color32::opaque(1, 2, 3);
  theme::install(changed, h.imgui());
  EXPECT_EQ(before->accent, theme::ThemeColors::dark().accent);
  EXPECT_EQ(theme::current()->accent, Color32::opaque(1, 2, 3));
  EXPECT_NE(theme::current().get(), before.get());
  theme::install(theme::ThemeColors::dark(), h.imgui());
  EXPECT_EQ(*theme::current(), theme::ThemeColors::dark());
}

TEST(ThemeColors, InstallDerivesTheRendererStyle) {
  UiHarness h;
  theme::install(theme::ThemeColors::dark(), h.imgui());
  ImGui::SetCurrentContext(h.imgui());
  const ImGuiStyle& style = ImGui::GetStyle();
  struct Case {
    ImGuiCol slot;
    std::string expected;
  };
  const Case cases[] = {
      {ImGuiCol_WindowBg, "#303234ff"},      {ImGuiCol_PopupBg, "#303234ff"},
      {ImGuiCol_ChildBg, "#171819ff"},       {ImGuiCol_Border, "#3e4042ff"},
      {ImGuiCol_FrameBg, "#3e4042ff"},       {ImGuiCol_FrameBgHovered, "#444648ff"},
      {ImGuiCol_FrameBgActive, "#55575aff"}, {ImGuiCol_Button, "#3e4042ff"},
      {ImGuiCol_ButtonHovered, "#444648ff"}, {ImGuiCol_ButtonActive, "#55575aff"},
      {ImGuiCol_Text, "#ffffffff"},          {ImGuiCol_TextDisabled, "#a4a9aeff"},
      {ImGuiCol_TextSelectedBg, "#fff80dff"}, {ImGuiCol_ScrollbarBg, "#00000000"},
      {ImGuiCol_ScrollbarGrab, "#cccccccc"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(style.Colors[c.slot]), c.expected) << ImGui::GetStyleColorName(c.slot);
  EXPECT_EQ(style.WindowBorderSize, 1.0f);
  EXPECT_EQ(style.WindowRounding, 8.0f);
  EXPECT_EQ(style.PopupRounding, 8.0f);
  EXPECT_EQ(style.FrameBorderSize, 0.0f);
  EXPECT_EQ(style.ScrollbarSize, 6.0f);
}

}  // namespace theme_colors_test
