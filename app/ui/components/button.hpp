// The standard push button: one of four looks, an optional icon glyph before
// or instead of its text, colour overrides, an optional frame and a minimum
// size. Built every frame, added with `ui`, it keeps nothing between frames
// and returns the interaction; hover help is the caller's (help.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/ui/components/widget.hpp"
#include "app/ui/icon_font/icon.hpp"

namespace quorvexia::app::ui {

enum class ButtonVariant : std::uint8_t { Normal, Primary, Accent, Danger };

class Button {
 public:
  static constexpr float kMargin = 7.0f;
  static constexpr float kIconGap = 4.0f;
  static constexpr float kMinHeight = 20.0f;
  static constexpr float kRadius = 4.0f;
  static constexpr float kTextSize = 11.0f;
  static constexpr float kIconSize = 13.0f;
  static constexpr float kIconOnlySize = 14.0f;
  // The fade of every colour of a disabled button.
  static constexpr float kDisabledFade = 0.6f;

  explicit Button(std::string_view text) : text_(text) {}
  static Button from_icon(const icon_font::Icon& icon) { return Button({}).icon(icon); }
  static Button accent_button(std::string_view text) { return Button(text).accent(); }

  Button icon(const icon_font::Icon& icon) && {
    icon_ = &icon;
    return std::move(*this);
  }
  Button primary() && {
    variant_ = ButtonVariant::Primary;
    return std::move(*this);
  }
  Button accent() && {
    variant_ = ButtonVariant::Accent;
    return std::move(*this);
  }
  Button danger() && {
    variant_ = ButtonVariant::Danger;
    return std::move(*this);
  }
  Button fill(Color32 c) && {
    fill_ = c;
    return std::move(*this);
  }
  Button text_color(Color32 c) && {
    text_color_ = c;
    return std::move(*this);
  }
  Button min_size(Vec2 size) && {
    min_size_ = size;
    return std::move(*this);
  }
  Button frame(bool on) && {
    frame_ = on;
    return std::move(*this);
  }

  ButtonVariant variant() const { return variant_; }

  // Adds the button at the region's cursor and returns its interaction.
  Response ui(Region& region) &&;

 private:
  std::string_view text_;
  const icon_font::Icon* icon_ = nullptr;
  std::optional<Color32> fill_;
  std::optional<Color32> text_color_;
  Vec2 min_size_;
  bool frame_ = true;
  ButtonVariant variant_ = ButtonVariant::Normal;
};

// Adds the button in a region disabled when `enabled` is false.
Response add_enabled(Region& region, bool enabled, Button button);

}  // namespace quorvexia::app::ui
