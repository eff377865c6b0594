#include "app/ui/components/selectable_row.hpp"

#include "app/ui/components/palette.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui {

namespace {

// What a row remembers: its hover in the last frame, the presses that began
// on it, and its last click for telling a double click.
struct RowMemory {
  bool hovered = false;
  bool pressed[2] = {false, false};
  bool has_click = false;
  toolkit::TimePoint last_click{};
  Vec2 last_click_at;
};

}  // namespace

theme::styles::RichText selectable::row_text(std::string_view text, bool selected) {
  theme::styles::RichText t(text);
  t.size = selectable::kTextSize;
  t.line_height = selectable::kTextSize;
  const auto palette = theme::current();
  t.color = selected ? roles::text_primary(*palette) : roles::text_secondary(*palette);
  return t;
}

SelectableRowResponse selectable_row(Region& region, Id row_id, bool selected, FnRef<void(Region&)> content) {
  using toolkit::PointerButton;
  toolkit::Ui& ui = region.ui;
  RowMemory& memory = ui.memory().get_or_insert<RowMemory>(row_id);
  const bool was_hovered = memory.hovered;
  toolkit::Paint paint(ui);
  const toolkit::ShapeSlot slot = paint.reserve_slot();

  const Rect rest = region.lay.remaining();
  toolkit::Lay inner = region.lay.child(
      Rect{{rest.min.x + selectable::kMargin, rest.min.y + selectable::kMargin}, {rest.max.x - selectable::kMargin, rest.max.y}},
      toolkit::Direction::LeftToRight, selectable::kContentSpacing);
  Region inner_region = region.with(inner);
  if (content) content(inner_region);
  const float content_height = inner.used().height();
  const Rect frame = region.lay.allocate(content_height + 2 * selectable::kMargin);

  if (selected || was_hovered)
    paint.fill_slot(slot, Rect{{frame.min.x - selectable::kMargin, frame.min.y}, {frame.max.x + selectable::kMargin, frame.max.y}},
                    roles::surface_active(*theme::current()), toolkit::CornerRadii::all(selectable::kRadius));

  SelectableRowResponse out;
  out.response = ui.interact(frame, row_id.with("selectable_row"), toolkit::Sense::hover());
  const auto pointer = ui.pointer();
  const bool hovered = pointer && ui.reachable(*pointer, frame);
  out.response.hovered = hovered;
  RowMemory& m = memory;
  m.hovered = hovered;
  if (hovered != was_hovered) ui.request_repaint();

  bool clicked[2] = {false, false};
  for (const PointerButton b : {PointerButton::Primary, PointerButton::Secondary}) {
    const auto i = static_cast<std::size_t>(b);
    if (ui.pointer_pressed(b)) m.pressed[i] = hovered;
    if (ui.pointer_released(b)) {
      clicked[i] = hovered && m.pressed[i] && !ui.drag_in_progress();
      m.pressed[i] = false;
    }
  }
  if (!hovered) return out;
  out.clicked = clicked[0];
  out.secondary_clicked = clicked[1];
  if (out.clicked) {
    const Vec2 at = *pointer;
    out.double_clicked = m.has_click && toolkit::seconds(ui.now() - m.last_click) <= toolkit::Ui::kMultiClickSeconds &&
                         (at - m.last_click_at).length() <= toolkit::Ui::kMultiClickDistance;
    m.has_click = !out.double_clicked;
    m.last_click = ui.now();
    m.last_click_at = at;
  }
  return out;
}

}  // namespace quorvexia::app::ui
