// The looks of the application's menus and their entries: the bar's style
// and the style of every menu opened from it, the entry widget (label, an
// optional shortcut or note and a check mark at the right end) and the
// entry that opens a sub-menu beside it.
#pragma once

#include <optional>
#include <string_view>

#include "app/ui/components/fn_ref.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/theme/context_menu.hpp"

namespace quorvexia::app::ui {

namespace menubar {
inline constexpr Vec2 kMinEntrySize{212.0f, 20.0f};
inline constexpr float kTextSize = 12.0f;
inline constexpr float kCheckSize = 14.0f;
inline constexpr float kPadding = 4.0f;
inline constexpr float kSpacer = 8.0f;
inline constexpr float kRadius = 4.0f;
inline constexpr std::string_view kSubmenuArrow = "\xE2\x8F\xB5";  // "⏵"

// A menu's style and its frame: fill, outline and corner radius.
struct MenuLook {
  theme::MenuStyle style;
  Color32 window_fill;
  Color32 window_outline;
  float window_outline_width = 0.0f;
  std::optional<float> window_radius;
};

// The menu bar itself, and every menu opened from it or the workspace toolbar.
void menubar_style(MenuLook& look);
void dropdown_style(MenuLook& look);

// An entry that opens `body` as a sub-menu beside it, on hover or click.
Response submenu_button(Region& region, std::string_view label, FnRef<void(Region&)> body);
}  // namespace menubar

class MenuItem {
 public:
  explicit MenuItem(std::string_view label) : label_(label) {}
  MenuItem&& shortcut(std::string_view text) && {
    shortcut_ = text;
    return std::move(*this);
  }
  MenuItem&& enabled(bool on) && {
    enabled_ = on;
    return std::move(*this);
  }
  MenuItem&& checked(bool on) && {
    checked_ = on;
    return std::move(*this);
  }

  // The entry's response; a disabled entry senses hover only.
  Response ui(Region& region) &&;

 private:
  std::string_view label_;
  std::optional<std::string_view> shortcut_;
  bool enabled_ = true;
  bool checked_ = false;
};

}  // namespace quorvexia::app::ui
