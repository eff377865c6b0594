#include "app/ui/components/button.hpp"

#include <cmath>

#include "app/ui/components/a11y.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui {

namespace {

struct Look {
  Color32 bg;
  Color32 text;
  Color32 border;
};

Look look_of(const theme::ThemeColors& t, ButtonVariant v, int state /* 0 normal, 1 hovered, 2 pressed */) {
  using namespace roles;
  switch (v) {
    case ButtonVariant::Normal: {
      const Color32 bg[] = {button_bg(t), button_bg_hover(t), button_bg_active(t)};
      return {bg[state], state > 0 ? button_text_hover(t) : button_text(t), button_border(t)};
    }
    case ButtonVariant::Primary: {
      const Color32 bg[] = {button_primary_bg(t), button_primary_bg_hover(t), button_primary_bg_active(t)};
      return {bg[state], button_primary_text(t), bg[state]};
    }
    case ButtonVariant::Accent: {
      const Color32 bg[] = {button_accent_bg(t), button_accent_bg_hover(t), button_accent_bg_active(t)};
      return {bg[state], button_accent_text(t), bg[state]};
    }
    case ButtonVariant::Danger: {
      const Color32 bg[] = {button_danger_bg(t), button_danger_bg_hover(t), button_danger_bg_active(t)};
      return {bg[state], button_danger_text(t), bg[state]};
    }
  }
  return {};
}

}  // namespace

Response Button::ui(Region& region) && {
  toolkit::Ui& ui = region.ui;
  const std::shared_ptr<const theme::ThemeColors> palette = theme::current();

  const LineText label = measure_line(ui, theme::styles::kMediumFamily, kTextSize, text_);
  LineText icon{};
  if (icon_)
    icon = measure_line(ui, icon_font::kRegularFamily, text_.empty() ? kIconOnlySize : kIconSize,
                        icon_->glyph());

  const float gap = icon_ && !text_.empty() ? kIconGap : 0.0f;
  float width = icon.extent.x + gap + label.extent.x + kMargin + kMargin;
  width = std::isnan(width) ? min_size_.x : std::max(min_size_.x, width);
  const float height = std::max(min_size_.y, kMinHeight);
  const Rect rect = region.lay.allocate(Vec2{width, height});
  const Response r = sense_widget(region, rect, place_id("button", rect.min));

  const bool enabled = region.enabled;
  const bool hovered = r.hovered && enabled;
  const bool pressed = enabled && r.pressed;
  Look look = look_of(*palette, variant_, !enabled ? 0 : pressed ? 2 : hovered ? 1 : 0);
  if (fill_) {
    look.bg = *fill_;
    if (variant_ != ButtonVariant::Normal) look.border = *fill_;
  }
  if (text_color_) look.text = *text_color_;
  if (!enabled) {
    look.bg = fade_linear(look.bg, kDisabledFade);
    look.text = fade_linear(look.text, kDisabledFade);
    look.border = fade_linear(look.border, kDisabledFade);
  }

  if (!ui.clip().intersect(rect).empty()) {
    toolkit::Paint paint(ui);
    if (frame_) {
      paint.fill_rect(rect, look.bg, toolkit::CornerRadii::all(kRadius));
      paint.stroke_rect(rect, 1.0f, look.border, toolkit::CornerRadii::all(kRadius),
                        toolkit::StrokeAlign::Inside);
    }
    const float centre_y = (rect.min.y + rect.max.y) * 0.5f;
    if (text_.empty() && icon_) {
      paint_line(ui, icon, rect.center() - icon.extent * 0.5f, look.text);
    } else {
      float x = rect.min.x + kMargin;
      if (icon_) {
        paint_line(ui, icon, {x, centre_y - icon.extent.y * 0.5f}, look.text);
        x += icon.extent.x + gap;
      }
      paint_line(ui, label, {x, centre_y - label.extent.y * 0.5f}, look.text);
    }
  }

  report_widget(ui, r, A11yRole::Button, enabled, text_, std::nullopt);
  if (r.hovered) ui.set_cursor(enabled ? toolkit::CursorIcon::Hand : toolkit::CursorIcon::NotAllowed);
  return r;
}

Response add_enabled(Region& region, bool enabled, Button button) {
  Region inner{region.ui, region.lay, region.enabled && enabled};
  return std::move(button).ui(inner);
}

}  // namespace quorvexia::app::ui
