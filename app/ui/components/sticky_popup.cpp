#include "app/ui/components/sticky_popup.hpp"

#include "app/ui/components/dropdown.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/layout/popup.hpp"

namespace quorvexia::app::ui {

namespace {

constexpr float kPadding = 6.0f;
constexpr float kRadius = 6.0f;

struct StickyFlag {
  bool open = false;
};
Id flag_id(Id id) { return id.with("sticky_popup_open"); }

bool contains_inclusive(Rect r, Vec2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

}  // namespace

bool is_sticky_popup_open(toolkit::Ui& ui, Id id) {
  const StickyFlag* f = ui.memory().peek<StickyFlag>(flag_id(id));
  return f && f->open;
}

void close_sticky_popup(toolkit::Ui& ui, Id id) { ui.memory().remove<StickyFlag>(flag_id(id)); }

bool sticky_popup_frame(Region& region, Id id, Rect anchor, bool open_request, FnRef<void(Region&)> content,
                        const StickyPopupOptions& options) {
  toolkit::Ui& ui = region.ui;
  bool open = open_request || is_sticky_popup_open(ui, id);
  if (!open) return false;
  const bool other_popup_open = dropdown::any_popup_open(ui);

  const auto palette = theme::current();
  toolkit::PopupOptions o;
  o.width = options.width;
  o.sticky = true;
  o.padding = kPadding;
  o.background = roles::surface_raised(*palette);
  o.border = roles::menu_border(*palette);
  o.rounding = kRadius;
  // The popup's own open state follows the flag; the anchor's click is the
  // caller's to interpret, so the popup is handed an anchor without one.
  const Id popup_id = id.with("sticky_popup");
  toolkit::Popup::open(ui, popup_id);
  Response at;
  at.id = popup_id;
  at.rect = anchor;
  Rect popup_rect{};
  {
    toolkit::Popup popup(ui, popup_id, at, o);
    if (popup) {
      popup_rect = popup.rect();
      Region inner = region.with(popup.lay());
      content(inner);
    }
  }

  bool clicked = false;
  for (const auto b : {toolkit::PointerButton::Primary, toolkit::PointerButton::Secondary,
                       toolkit::PointerButton::Middle})
    clicked |= ui.pointer_released(b);
  const auto pointer = ui.pointer();
  if (clicked && pointer && !contains_inclusive(anchor, *pointer) && !contains_inclusive(popup_rect, *pointer) &&
      !open_request && !other_popup_open)
    open = false;
  ui.memory().insert(flag_id(id), StickyFlag{open});
  if (!open) toolkit::Popup::close(ui, popup_id);
  return true;
}

}  // namespace quorvexia::app::ui
