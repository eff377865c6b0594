#include "app/ui/components/menubar.hpp"

#include <algorithm>

#include "app/ui/components/palette.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/layout/popup.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui {

namespace {

// The toolkit's proportional family.
constexpr std::string_view kFamily = "sans";
constexpr float kMenuRadius = 6.0f;

// Hovered, open and pressed entries look alike; written in that order.
void active_looks(theme::MenuStyle& s, Color32 fill, Color32 text) {
  for (theme::MenuItemLook* look : {&s.hovered, &s.open, &s.pressed})
    *look = {fill, Color32::transparent(), text, 1.0f, menubar::kRadius};
}

void rest_look(theme::MenuStyle& s, Color32 text) { s.rest = {Color32::transparent(), Color32::transparent(), text, 1.0f, menubar::kRadius}; }

}  // namespace

void menubar::menubar_style(MenuLook& look) {
  const auto palette = theme::current();
  look.style.item_spacing_x = 2.0f;
  look.style.item_spacing_y = 0.0f;
  look.style.button_padding = {10.0f, 4.0f};
  look.style.item_height = 24.0f;
  rest_look(look.style, roles::text_primary(*palette));
  active_looks(look.style, roles::surface_active(*palette), roles::text_primary(*palette));
}

void menubar::dropdown_style(MenuLook& look) {
  const auto palette = theme::current();
  look.style.item_spacing_x = 0.0f;
  look.style.item_spacing_y = 0.0f;
  look.style.button_padding = {4.0f, 4.0f};
  look.style.item_height = 20.0f;
  look.style.menu_margin = 4.0f;
  look.window_radius = kMenuRadius;
  look.window_fill = roles::surface_raised(*palette);
  look.window_outline = roles::menu_border(*palette);
  look.window_outline_width = 1.0f;
  rest_look(look.style, roles::text_primary(*palette));
  active_looks(look.style, roles::surface_hover(*palette), roles::text_primary(*palette));
}

Response MenuItem::ui(Region& region) && {
  toolkit::Ui& ui = region.ui;
  const auto palette = theme::current();
  const LineText label = measure_line(ui, kFamily, menubar::kTextSize, label_);
  const LineText shortcut = measure_line(ui, kFamily, menubar::kTextSize, shortcut_.value_or(std::string_view{}));
  const LineText check = measure_line(ui, icon_font::kRegularFamily, menubar::kCheckSize, icon_font::icons::check.glyph());
  float need = menubar::kPadding + label.extent.x + menubar::kPadding;
  if (shortcut_) need += menubar::kSpacer + shortcut.extent.x;
  if (checked_) need += menubar::kSpacer + check.extent.x;
  const Rect rect = region.lay.allocate(Vec2{std::max(menubar::kMinEntrySize.x, need), menubar::kMinEntrySize.y});
  const bool enabled = enabled_ && region.enabled;
  Response r = ui.interact(rect, place_id("menu_item", rect.min),
                           enabled ? toolkit::Sense::click().focusable() : toolkit::Sense::hover());
  r.enabled = enabled;
  if (enabled) activate_from_keyboard(ui, r);

  if (!ui.clip().intersect(rect).empty()) {
    toolkit::Paint paint(ui);
    if (enabled && (r.hovered || r.pressed))
      paint.fill_rect(rect, roles::surface_hover(*palette), toolkit::CornerRadii::all(menubar::kRadius));
    const Color32 color = enabled ? roles::text_primary(*palette) : roles::text_disabled(*palette);
    const float cy = rect.center().y;
    paint_line(ui, label, {rect.min.x + menubar::kPadding, cy - label.extent.y * 0.5f}, color);
    float right = rect.max.x - menubar::kPadding;
    if (checked_) {
      right -= check.extent.x;
      paint_line(ui, check, {right, cy - check.extent.y * 0.5f}, color);
      right -= menubar::kSpacer;
    }
    if (shortcut_) paint_line(ui, shortcut, {right - shortcut.extent.x, cy - shortcut.extent.y * 0.5f}, color);
  }
  return r;
}

Response menubar::submenu_button(Region& region, std::string_view label, FnRef<void(Region&)> body) {
  toolkit::Ui& ui = region.ui;
  const auto palette = theme::current();
  const LineText text = measure_line(ui, kFamily, menubar::kTextSize, label);
  const LineText arrow = measure_line(ui, kFamily, menubar::kTextSize, kSubmenuArrow);
  const Rect rect = region.lay.allocate(
      Vec2{std::max(menubar::kMinEntrySize.x, menubar::kPadding + text.extent.x + menubar::kSpacer + arrow.extent.x + menubar::kPadding), menubar::kMinEntrySize.y});
  Response r = ui.interact(rect, place_id("submenu", rect.min),
                           region.enabled ? toolkit::Sense::click() : toolkit::Sense::hover());
  const Id menu = r.id.with("submenu_popup");
  const bool open_now = region.enabled && (r.hovered || r.clicked_primary());
  if (open_now) toolkit::Popup::open(ui, menu);
  const bool open = toolkit::Popup::is_open(ui, menu);
  toolkit::Paint paint(ui);
  if (region.enabled && (r.hovered || open))
    paint.fill_rect(rect, roles::surface_hover(*palette), toolkit::CornerRadii::all(menubar::kRadius));
  const Color32 color = region.enabled ? roles::text_primary(*palette) : roles::text_disabled(*palette);
  paint_line(ui, text, {rect.min.x + menubar::kPadding, rect.center().y - text.extent.y * 0.5f}, color);
  paint_line(ui, arrow, {rect.max.x - menubar::kPadding - arrow.extent.x, rect.center().y - arrow.extent.y * 0.5f}, color);

  MenuLook look;
  dropdown_style(look);
  toolkit::PopupOptions o;
  o.gap = 0.0f;
  o.side = toolkit::Side::Right;
  o.width = menubar::kMinEntrySize.x + 2 * look.style.menu_margin;
  o.padding = look.style.menu_margin;
  o.spacing = 0.0f;
  o.background = look.window_fill;
  o.border = look.window_outline;
  o.rounding = look.window_radius.value_or(0.0f);
  // Opened by hover or click above: the anchor's own click must not toggle it shut.
  Response anchor;
  anchor.id = r.id;
  anchor.rect = rect;
  toolkit::Popup popup(ui, menu, anchor, o);
  if (popup) {
    Region inner = region.with(popup.lay());
    body(inner);
  }
  return r;
}

}  // namespace quorvexia::app::ui
