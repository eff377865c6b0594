#include "app/ui/toolkit/layout/modal.hpp"

#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::toolkit {

namespace {
// Whether the current press began on the backdrop.
struct BackdropPress {
  bool on_backdrop = false;
};
}  // namespace

ModalHost::ModalHost(Ui& ui, Id id, Rect dialog, Color32 dim, float padding)
    : ui_(ui), id_(id), dialog_(dialog), lay_(Lay::column(dialog.shrink(padding), 0.0f)) {
  ui.begin_area(id, ui.display_rect(), Layer::Modal);
  Paint(ui).fill_rect(ui.display_rect(), dim);
  ui.push_clip(dialog);

  BackdropPress& press = ui.memory().get_or_insert<BackdropPress>(id);
  constexpr PointerButton primary = PointerButton::Primary;
  // A popup opened from the dialog lies above the modal: presses there are
  // the popup's.
  if (ui.pointer_pressed(primary)) {
    const Vec2 p = ui.press_position(primary);
    press.on_backdrop = !dialog.contains(p) && !ui.blocked(p);
  }
  if (ui.pointer_released(primary)) {
    const Vec2 p = ui.release_position(primary);
    backdrop_clicked_ = press.on_backdrop && !dialog.contains(p) && !ui.blocked(p);
    press.on_backdrop = false;
  }
  escape_ = ui.input().take_key(Key::Escape);
}

ModalHost::~ModalHost() {
  ui_.pop_clip();
  // Presses anywhere on the modal layer stay on it.
  ui_.interact(ui_.display_rect(), id_.with("modal_backdrop"), Sense::click());
  ui_.end_area();
}

}  // namespace quorvexia::app::ui::toolkit
