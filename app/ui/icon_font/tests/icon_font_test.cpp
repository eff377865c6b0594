// The embedded icon faces, their families and the generated icon constants.
#include "app/ui/icon_font/icon_font.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "app/ui/toolkit/text/fonts.hpp"

namespace icon_font_test {

namespace icon_font = quorvexia::app::ui::icon_font;
namespace icons = icon_font::icons;
namespace tk = quorvexia::app::ui::toolkit;

TEST(IconFont, EmbedsTheFiveFacesOfThePinnedPackage) {
  struct Case {
    std::string_view data_name;
    std::string_view family;
    std::size_t bytes;
  };
  const Case cases[] = {{"phosphor-icons", "phosphor-regular", 488636},
                        {"phosphor-icons-bold", "phosphor-bold", 495308},
                        {"phosphor-icons-fill", "phosphor-fill", 449252},
                        {"phosphor-icons-light", "phosphor-light", 536628},
                        {"phosphor-icons-thin", "phosphor-thin", 535152}};
  const auto faces = icon_font::faces();
  ASSERT_EQ(faces.size(), std::size(cases));
  for (std::size_t i = 0; i < faces.size(); ++i) {
    EXPECT_EQ(faces[i].data_name, cases[i].data_name);
    EXPECT_EQ(faces[i].family, cases[i].family);
    ASSERT_EQ(faces[i].bytes.size(), cases[i].bytes) << cases[i].data_name;
    // A TrueType file: version 1.0 or 'true', and its end is the file's end.
    const std::string_view head(reinterpret_cast<const char*>(faces[i].bytes.data()), 4);
    EXPECT_TRUE(head == std::string_view("\0\1\0\0", 4) || head == "true" || head == "OTTO") << cases[i].data_name;
  }
}

TEST(IconFont, ConstantsCarryThePackagesCodePoints) {
  struct Case {
    icon_font::Icon icon;
    char32_t codepoint;
  };
  const Case cases[] = {{icons::pulse, 0xE000},        {icons::arrows_out_simple, 0xE0A6}, {icons::caret_down, 0xE136},
                        {icons::check, 0xE182},        {icons::gear, 0xE270},              {icons::warning, 0xE4E0},
                        {icons::warning_circle, 0xE4E2}, {icons::arrow_square_out, 0xE5DE}, {icons::waveform, 0xE802}};
  for (const Case& c : cases) EXPECT_EQ(c.icon.codepoint(), c.codepoint);
  EXPECT_EQ(icons::warning.glyph(), "\xEE\x93\xA0");
  EXPECT_EQ(icons::pulse.glyph(), "\xEE\x80\x80");

  const tk::TextRun regular = icon_font::regular(icons::arrows_out_simple);
  EXPECT_EQ(regular.family, "phosphor-regular");
  EXPECT_EQ(regular.text, "\xEE\x82\xA6");
  const tk::TextRun fill = icon_font::fill(icons::arrows_out_simple);
  EXPECT_EQ(fill.family, "phosphor-fill");
  EXPECT_EQ(fill.text, regular.text);
}

TEST(IconFont, AddingTwiceKeepsOneFamilyPerFaceWithTheIconGlyphs) {
  tk::UiHarness h;
  ASSERT_TRUE(icon_font::add_fonts(h.fonts()));
  ASSERT_TRUE(icon_font::add_fonts(h.fonts()));
  for (const auto& face : icon_font::faces()) {
    EXPECT_TRUE(h.fonts().has_family(face.family)) << face.family;
    EXPECT_FALSE(h.fonts().has_family(face.data_name)) << face.data_name;
    h.fonts().want(face.family, 14.0f);
  }
  EXPECT_TRUE(h.fonts().has_family(tk::UiHarness::kFamily));
  ASSERT_TRUE(h.fonts().bake(1.0f));
  for (const auto& face : icon_font::faces()) {
    ImFont* font = h.fonts().font(face.family, 14.0f);
    ASSERT_NE(font, nullptr) << face.family;
    EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(0xE4E0)), nullptr) << face.family;
    EXPECT_EQ(font->FindGlyphNoFallback(static_cast<ImWchar>(0xEE90)), nullptr) << face.family;
  }
  // The text family does not fall back to the icon faces.
  ImFont* text = h.fonts().font(tk::UiHarness::kFamily, tk::UiHarness::kDefaultSize);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->FindGlyphNoFallback(static_cast<ImWchar>(0xE4E0)), nullptr);
}

}  // namespace icon_font_test
