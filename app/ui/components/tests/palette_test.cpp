// Every role the kit reads has the dark palette's value the widgets were
// designed with.
#include "app/ui/components/palette.hpp"

#include <gtest/gtest.h>

namespace palette_test {

namespace roles = quorvexia::app::ui::roles;
using quorvexia::app::ui::theme::ThemeColors;
using quorvexia::app::ui::toolkit::Color32;

constexpr Color32 rgba(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

TEST(Palette, RolesReadTheDarkValues) {
  const ThemeColors t = ThemeColors::dark();
  struct Case {
    const char* role;
    Color32 (*read)(const ThemeColors&);
    std::uint32_t dark;
  };
  const Case cases[] = {
      {"accent", roles::accent, 0xfff80dff},
      {"text_primary", roles::text_primary, 0xffffffff},
      {"text_secondary", roles::text_secondary, 0xa4a9aeff},
      {"text_muted", roles::text_muted, 0xb2b6bbff},
      {"text_faint", roles::text_faint, 0x888c90ff},
      {"danger", roles::danger, 0xfb2c36ff},
      {"warning", roles::warning, 0xff8904ff},
      {"drop_green", roles::drop_green, 0x05df72ff},
      {"icon_idle", roles::icon_idle, 0x78797980},
      {"icon_disabled", roles::icon_disabled, 0x707377ff},
      {"icon_hover", roles::icon_hover, 0xf0f1f1ff},
      {"board_caret", roles::board_caret, 0x71727280},
      {"board_caret_active", roles::board_caret_active, 0xf0f1f1ff},
      {"board_title", roles::board_title, 0xc1c4c8ff},
      {"board_separator", roles::board_separator, 0x303234ff},
      {"badge_bg", roles::badge_bg, 0xffffffff},
      {"badge_text", roles::badge_text, 0x0d0e0fff},
      {"card_bg", roles::card_bg, 0x303234ff},
      {"border_emphasis", roles::border_emphasis, 0x404244ff},
      {"panel_divider", roles::panel_divider, 0x3e4042ff},
      {"block_primary_bg", roles::block_primary_bg, 0xffffffff},
      {"block_primary_bg_hover", roles::block_primary_bg_hover, 0xe1e3e4ff},
      {"block_primary_text", roles::block_primary_text, 0x0d0e0fff},
      {"block_primary_bg_disabled", roles::block_primary_bg_disabled, 0x444648ff},
      {"block_primary_text_disabled", roles::block_primary_text_disabled, 0x707377ff},
      {"block_secondary_bg", roles::block_secondary_bg, 0x383a3cff},
      {"block_secondary_bg_hover", roles::block_secondary_bg_hover, 0x3e4042ff},
      {"block_secondary_text", roles::block_secondary_text, 0xf0f1f1ff},
      {"block_secondary_border", roles::block_secondary_border, 0x292a2b99},
      {"block_ghost_bg_hover", roles::block_ghost_bg_hover, 0x383a3cff},
      {"button_bg", roles::button_bg, 0x3e4042ff},
      {"button_bg_hover", roles::button_bg_hover, 0x444648ff},
      {"button_bg_active", roles::button_bg_active, 0x55575aff},
      {"button_text", roles::button_text, 0xf0f1f1ff},
      {"button_text_hover", roles::button_text_hover, 0xf0f1f1ff},
      {"button_border", roles::button_border, 0x444648ff},
      {"button_primary_bg", roles::button_primary_bg, 0xffffffff},
      {"button_primary_bg_hover", roles::button_primary_bg_hover, 0xe1e3e4ff},
      {"button_primary_bg_active", roles::button_primary_bg_active, 0xc1c4c8ff},
      {"button_primary_text", roles::button_primary_text, 0x171819ff},
      {"button_accent_bg", roles::button_accent_bg, 0xfff80dff},
      {"button_accent_bg_hover", roles::button_accent_bg_hover, 0xfbff41ff},
      {"button_accent_bg_active", roles::button_accent_bg_active, 0xffea00ff},
      {"button_accent_text", roles::button_accent_text, 0x171819ff},
      {"button_danger_bg", roles::button_danger_bg, 0x9f0712ff},
      {"button_danger_bg_hover", roles::button_danger_bg_hover, 0xc10007ff},
      {"button_danger_bg_active", roles::button_danger_bg_active, 0x82181aff},
      {"button_danger_text", roles::button_danger_text, 0xffffffff},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(t), rgba(c.dark)) << c.role;
}

}  // namespace palette_test
