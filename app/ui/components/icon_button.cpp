#include "app/ui/components/icon_button.hpp"

#include "app/ui/components/a11y.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"

namespace quorvexia::app::ui::icon_button {

void paint_icon(Region& region, Rect rect, const icon_font::Icon& icon, bool large, Color32 color) {
  const LineText glyph =
      measure_line(region.ui, icon_font::kRegularFamily, large ? kLargeGlyphSize : kGlyphSize, icon.glyph());
  paint_line(region.ui, glyph, rect.center() - glyph.extent * 0.5f, color);
}

void announce_button(toolkit::Ui& ui, const Response& r, std::optional<bool> selected) {
  // Always announced as enabled: the glyph's colour alone shows the state.
  report_widget(ui, r, A11yRole::Button, true, {}, selected);
}

Response icon_button_toggle(Region& region, const icon_font::Icon& icon, bool large, bool on) {
  const float s = large ? kLargeSize : kSize;
  const Rect rect = region.lay.allocate(Vec2{s, s});
  const Response r = sense_widget(region, rect, place_id("icon_button", rect.min));
  announce_button(region.ui, r, on ? std::optional<bool>(true) : std::nullopt);
  const auto palette = theme::current();
  const Color32 color = !region.enabled ? roles::icon_disabled(*palette)
                        : on            ? roles::accent(*palette)
                        : r.hovered     ? roles::icon_hover(*palette)
                                        : roles::icon_idle(*palette);
  paint_icon(region, rect, icon, large, color);
  if (!region.enabled && r.hovered) region.ui.set_cursor(toolkit::CursorIcon::NotAllowed);
  return r;
}

Response icon_button(Region& region, const icon_font::Icon& icon) {
  return icon_button_toggle(region, icon, false, false);
}

Response icon_button_at(Region& region, Id id, const icon_font::Icon& icon, bool large, Rect rect) {
  const Response r = sense_widget(region, rect, id);
  announce_button(region.ui, r, std::nullopt);
  const auto palette = theme::current();
  if (region.enabled) {
    paint_icon(region, rect, icon, large,
               r.hovered ? roles::icon_hover(*palette) : roles::icon_idle(*palette));
  } else {
    paint_icon(region, rect, icon, large, roles::icon_disabled(*palette));
    if (r.hovered) region.ui.set_cursor(toolkit::CursorIcon::NotAllowed);
  }
  return r;
}

Response icon_button_danger(Region& region) {
  const Rect rect = region.lay.allocate(Vec2{kSize, kSize});
  const Response r = sense_widget(region, rect, place_id("icon_button_danger", rect.min));
  announce_button(region.ui, r, std::nullopt);
  const Color32 danger = roles::danger(*theme::current());
  paint_icon(region, rect, icon_font::icons::trash, false,
             r.hovered ? danger : scale_channels(danger, kDangerIdleFactor));
  return r;
}

}  // namespace quorvexia::app::ui::icon_button
