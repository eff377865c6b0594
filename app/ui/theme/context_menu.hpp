// Right-click menus with one look everywhere: compact spacing, the palette's
// window colours and its hover colour on items.
//
//   context_menu_requested(ui, slot_response, [&](ContextMenu& menu) {
//     if (menu.item("Paste projection map").clicked_primary()) { paste(); menu.close(); }
//   });
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/input/response.hpp"
#include "app/ui/toolkit/paint/color.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
class Lay;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui::theme {

using toolkit::Color32;
using toolkit::Vec2;

// How a menu's items look in one state.
struct MenuItemLook {
  Color32 weak_fill;
  Color32 outline;  // transparent: none
  Color32 text;
  float text_stroke = 1.0f;
  float corner_radius = 0.0f;
};

// The spacing and item looks of a menu; views may start from a menu style of
// their own and let `context_menu_style` change it.
struct MenuStyle {
  float item_spacing_x = 8.0f;
  float item_spacing_y = 4.0f;
  Vec2 button_padding{6.0f, 4.0f};
  float menu_margin = 6.0f;
  float width = 200.0f;
  float item_height = 18.0f;
  float text_size = 14.0f;
  MenuItemLook rest;
  MenuItemLook hovered;
  MenuItemLook pressed;
  MenuItemLook open;
};

// Applies the context-menu look to `style`, colours from the palette in force.
// The horizontal item spacing and the corner radius of resting items stay.
void context_menu_style(MenuStyle& style);

// The contents' side of an open context menu.
class ContextMenu {
 public:
  ContextMenu(toolkit::Ui& ui, toolkit::Lay& lay, const MenuStyle& style, toolkit::Id id)
      : ui_(ui), lay_(lay), style_(style), id_(id) {}

  toolkit::Ui& ui() { return ui_; }
  toolkit::Lay& lay() { return lay_; }
  const MenuStyle& style() const { return style_; }
  // One item: its row, hover fill and label.
  toolkit::Response item(std::string_view label);
  // Closes the menu after this frame.
  void close() { close_ = true; }
  bool closing() const { return close_; }

 private:
  toolkit::Ui& ui_;
  toolkit::Lay& lay_;
  const MenuStyle& style_;
  toolkit::Id id_;
  int items_ = 0;
  bool close_ = false;
};

// The context menu of a widget: a secondary click on it opens the menu at
// the pointer. While open it is drawn each frame with `contents`; it closes on
// a press outside it, on Escape, or when the contents close it. Returns the
// menu's rectangle when it was shown this frame.
std::optional<toolkit::Rect> context_menu_requested(toolkit::Ui& ui, const toolkit::Response& widget,
                                                    const std::function<void(ContextMenu&)>& contents);

}  // namespace quorvexia::app::ui::theme
