#include "app/ui/toolkit/layout/popup.hpp"

#include <algorithm>

#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::toolkit {

namespace {
struct PopupState {
  bool open = false;
  float height = 0.0f;  // of the content laid out last frame
};

bool pressed_outside(Ui& ui, Rect popup, Rect anchor) {
  for (const PointerButton b : {PointerButton::Primary, PointerButton::Secondary, PointerButton::Middle}) {
    if (!ui.pointer_pressed(b)) continue;
    const Vec2 p = ui.press_position(b);
    // A press on an area above this one (a popup opened from this one) is inside.
    if (!popup.contains(p) && !anchor.contains(p) && !ui.blocked(p)) return true;
  }
  return false;
}
}  // namespace

bool Popup::is_open(Ui& ui, Id id) {
  const PopupState* s = ui.memory().peek<PopupState>(id);
  return s && s->open;
}
void Popup::open(Ui& ui, Id id) { ui.memory().get_or_insert<PopupState>(id).open = true; }
void Popup::close(Ui& ui, Id id) { ui.memory().get_or_insert<PopupState>(id).open = false; }

Rect Popup::place(Rect anchor, Vec2 size, const PopupOptions& o, Rect screen) {
  auto fits = [&](Rect r) { return screen.contains(r); };
  auto on = [&](Side side) -> Rect {
    switch (side) {
      case Side::Below:
        return Rect::from_size({anchor.min.x, anchor.max.y + o.gap}, size);
      case Side::Above:
        return Rect::from_size({anchor.min.x, anchor.min.y - o.gap - size.y}, size);
      case Side::Right:
        return Rect::from_size({anchor.max.x + o.gap, anchor.min.y}, size);
      case Side::Left:
        break;
    }
    return Rect::from_size({anchor.min.x - o.gap - size.x, anchor.min.y}, size);
  };
  const Side opposite = o.side == Side::Below   ? Side::Above
                        : o.side == Side::Above ? Side::Below
                        : o.side == Side::Right ? Side::Left
                                                : Side::Right;
  Rect r = on(o.side);
  if (!fits(r) && fits(on(opposite))) r = on(opposite);
  // Slide along the side so it stays on screen.
  const Vec2 shift{
      std::clamp(r.min.x, screen.min.x, std::max(screen.min.x, screen.max.x - size.x)) - r.min.x,
      std::clamp(r.min.y, screen.min.y, std::max(screen.min.y, screen.max.y - size.y)) - r.min.y};
  return r.translate(shift);
}

Popup::Popup(Ui& ui, Id id, const Response& anchor, const PopupOptions& options)
    : ui_(ui), id_(id), lay_(Lay::column({}, 0)), padding_(options.padding) {
  PopupState& state = ui.memory().get_or_insert<PopupState>(id);
  if (anchor.clicked_primary()) state.open = !state.open;
  if (!state.open) return;
  rect_ = place(anchor.rect, {options.width, state.height + 2 * options.padding}, options, ui.display_rect());
  ui.begin_area(id, rect_, Layer::Popup);
  if (!options.sticky && pressed_outside(ui, rect_, anchor.rect)) {
    state.open = false;
    ui.end_area();
    return;
  }
  open_ = true;
  Paint paint(ui);
  paint.fill_rect(rect_, options.background, CornerRadii::all(options.rounding));
  paint.stroke_rect(rect_, 1.0f, options.border, CornerRadii::all(options.rounding), StrokeAlign::Inside);
  lay_ = Lay::column(rect_.shrink(options.padding), options.spacing);
}

Popup::~Popup() {
  if (!open_) return;
  PopupState& state = ui_.memory().get_or_insert<PopupState>(id_);
  const float height = lay_.used().height();
  if (height != state.height) {
    state.height = height;
    // Placed with last frame's height: place it again with this one.
    ui_.request_repaint();
  }
  // After the content: a press on the padding is the popup's, not a widget's below.
  ui_.interact(rect_, id_.with("popup_background"), Sense::click());
  ui_.end_area();
}

}  // namespace quorvexia::app::ui::toolkit
