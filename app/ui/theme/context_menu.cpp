#include "app/ui/theme/context_menu.hpp"

#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/layout/popup.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::theme {

namespace tk = toolkit;

namespace {

struct MenuPlace {
  Vec2 at;
};

constexpr float kItemRadius = 4.0f;
constexpr float kMenuRadius = 8.0f;

}  // namespace

void context_menu_style(MenuStyle& style) {
  const auto palette = current();
  style.item_spacing_y = 2.0f;
  style.button_padding = {8.0f, 2.0f};
  style.menu_margin = 4.0f;
  style.rest.outline = Color32::transparent();
  style.rest.weak_fill = Color32::transparent();
  style.rest.text = palette->text;
  style.hovered = {palette->hover_bg, Color32::transparent(), palette->text, 1.0f, kItemRadius};
  style.pressed.outline = Color32::transparent();
  style.pressed.text = palette->text;
  style.pressed.text_stroke = 1.0f;
  style.pressed.corner_radius = kItemRadius;
  style.open.outline = Color32::transparent();
  style.open.corner_radius = kItemRadius;
}

tk::Response ContextMenu::item(std::string_view label) {
  const tk::Rect row = lay_.allocate(style_.item_height + 2.0f * style_.button_padding.y);
  const tk::Response r = ui_.interact(row, id_.with("item", static_cast<std::uint64_t>(items_++)), tk::Sense::click());
  const MenuItemLook& look = r.pressed ? style_.pressed : r.hovered ? style_.hovered : style_.rest;
  tk::Paint paint(ui_);
  paint.fill_rect(row, look.weak_fill, tk::CornerRadii::all(look.corner_radius));
  paint.stroke_rect(row, 1.0f, look.outline, tk::CornerRadii::all(look.corner_radius), tk::StrokeAlign::Inside);
  const Color32 text = look.text == Color32::transparent() ? current()->text : look.text;
  paint.text({row.min.x + style_.button_padding.x, row.min.y + style_.button_padding.y}, nullptr,
             style_.text_size, text, label);
  return r;
}

std::optional<tk::Rect> context_menu_requested(tk::Ui& ui, const tk::Response& widget,
                                               const std::function<void(ContextMenu&)>& contents) {
  const tk::Id id = widget.id.with("context_menu");
  if (widget.clicked_secondary()) {
    ui.memory().get_or_insert<MenuPlace>(id).at = ui.pointer().value_or(widget.rect.center());
    tk::Popup::open(ui, id);
  }
  if (!tk::Popup::is_open(ui, id)) return std::nullopt;
  if (ui.input().take_key(tk::Key::Escape)) {
    tk::Popup::close(ui, id);
    return std::nullopt;
  }

  MenuStyle style;
  context_menu_style(style);
  const auto palette = current();
  tk::PopupOptions options;
  options.gap = 0.0f;
  options.width = style.width;
  options.padding = style.menu_margin;
  options.spacing = style.item_spacing_y;
  options.background = palette->window_bg;
  options.border = palette->window_border;
  options.rounding = kMenuRadius;
  // Anchored to the point where the menu was asked for.
  const Vec2 at = ui.memory().get_or_insert<MenuPlace>(id).at;
  tk::Response anchor;
  anchor.id = id;
  anchor.rect = tk::Rect{at, at};
  tk::Popup popup(ui, id, anchor, options);
  if (!popup) return std::nullopt;
  ContextMenu menu(ui, popup.lay(), style, id.with("items"));
  contents(menu);
  if (menu.closing()) tk::Popup::close(ui, id);
  return popup.rect();
}

}  // namespace quorvexia::app::ui::theme
