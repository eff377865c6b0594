#include "app/ui/components/block_button.hpp"

#include "app/ui/components/a11y.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::block_button {

BlockStyle style_from(std::uint32_t value) {
  return value == 0 ? BlockStyle::Primary : value == 1 ? BlockStyle::Secondary : BlockStyle::Ghost;
}

float inline_width(toolkit::Ui& ui, std::string_view text) {
  return measure_line(ui, theme::styles::kMediumFamily, kTextSize, text).extent.x + kWidthMargin;
}

Response sized_button(Region& outer, std::string_view text, bool enabled, std::uint32_t style_value,
                      bool full_row, bool tall) {
  // The button draws its own disabled look; nothing else dims it.
  Region region{outer.ui, outer.lay, outer.enabled && enabled};
  toolkit::Ui& ui = region.ui;
  const BlockStyle style = style_from(style_value);
  const float height = tall ? kTallHeight : kHeight;
  const float width = full_row ? region.lay.available().x : inline_width(ui, text);
  const Rect rect = region.lay.allocate(Vec2{width, height});
  const Response r = sense_widget(region, rect, place_id("block_button", rect.min));
  if (r.hovered) ui.set_cursor(region.enabled ? toolkit::CursorIcon::Hand : toolkit::CursorIcon::NotAllowed);
  if (ui.clip().intersect(rect).empty()) return r;

  report_widget(ui, r, A11yRole::Button, region.enabled, text, std::nullopt);
  const bool hovered = r.hovered && region.enabled;
  const float fade = region.enabled ? 1.0f : kDisabledFade;
  const auto palette = theme::current();
  const theme::ThemeColors& t = *palette;
  const auto radii = toolkit::CornerRadii::all(kRadius);
  toolkit::Paint paint(ui);
  Color32 text_color;
  switch (style) {
    case BlockStyle::Primary:
      paint.shadow(rect.translate({0, kShadowOffset}), kShadowBlur, {0, 0}, kShadow);
      paint.fill_rect(rect,
                      !region.enabled ? roles::block_primary_bg_disabled(t)
                      : hovered       ? roles::block_primary_bg_hover(t)
                                      : roles::block_primary_bg(t),
                      radii);
      text_color = region.enabled ? roles::block_primary_text(t) : roles::block_primary_text_disabled(t);
      break;
    case BlockStyle::Secondary:
      paint.fill_rect(
          rect,
          fade_linear(hovered ? roles::block_secondary_bg_hover(t) : roles::block_secondary_bg(t), fade),
          radii);
      paint.stroke_rect(
          rect, 1.0f, fade_linear(tall ? roles::border_emphasis(t) : roles::block_secondary_border(t), fade),
          radii, toolkit::StrokeAlign::Inside);
      text_color = fade_linear(roles::block_secondary_text(t), fade);
      break;
    case BlockStyle::Ghost:
      if (hovered) paint.fill_rect(rect, roles::block_ghost_bg_hover(t), radii);
      text_color = fade_linear(hovered ? roles::text_primary(t) : roles::text_secondary(t), fade);
      break;
  }
  const LineText label = measure_line(ui, theme::styles::kMediumFamily, kTextSize, text);
  paint_line(ui, label, rect.center() - label.extent * 0.5f, text_color);
  if (r.has_focus)
    paint.stroke_rect(rect.shrink(2.0f), 1.0f,
                      style == BlockStyle::Primary ? roles::block_primary_text(t) : roles::text_primary(t),
                      radii, toolkit::StrokeAlign::Inside);
  return r;
}

}  // namespace quorvexia::app::ui::block_button
