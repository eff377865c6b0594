// The windowed program's pieces that need no window: the built-in icon, the
// marker's text, the device type, and the font set.

#include <gtest/gtest.h>

#include "app/shell/window/fonts.hpp"
#include "app/shell/window/run_window.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/toolkit/text/fonts.hpp"

namespace quorvexia::app::test {
namespace {

TEST(ShellWindow, TheBuiltInIconDecodesToRgba) {
  const auto icon = shell::decode_icon();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 256);
  EXPECT_EQ(icon->height, 256);
  EXPECT_EQ(icon->rgba.size(), 256u * 256u * 4u);
  EXPECT_EQ(icon->pixel(0, 0)[3], 0);       // the rounded corner is clear
  EXPECT_EQ(icon->pixel(128, 128)[3], 255);  // the face is opaque
}

TEST(ShellWindow, MarkerTextAndDeviceType) {
  EXPECT_EQ(shell::graphics_marker_text(1766012345), "launched_at=1766012345\nbackends=GL\n");
  const std::pair<const char*, std::string_view> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", "Cpu"},
      {"softpipe", "Cpu"},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", "Other"},
      {"", "Other"},
  };
  for (const auto& [renderer, type] : cases) EXPECT_EQ(shell::device_type_of(renderer), type) << renderer;
}

TEST(ShellWindow, FontsGiveEveryFamilyAndTheHeadingFaceBakes) {
  ui::toolkit::FontRegistry fonts;
  ASSERT_TRUE(fonts::setup_fonts(fonts));
  for (std::string_view family : {fonts::kProportional, fonts::kMonospace, fonts::kMedium, fonts::kSemiBold,
                                  fonts::kBold, fonts::kHeading, ui::icon_font::kRegularFamily})
    EXPECT_TRUE(fonts.has_family(family)) << family;
  fonts.want(fonts::kHeading, 18.0f);
  fonts.want(fonts::kProportional, 14.0f);
  const auto baked = fonts.bake(1.0f);
  ASSERT_TRUE(baked) << baked.error();
  EXPECT_NE(fonts.font(fonts::kHeading, 18.0f), nullptr);
  EXPECT_NE(fonts.font(fonts::kProportional, 14.0f), nullptr);
}

}  // namespace
}  // namespace quorvexia::app::test
