#include "app/ui/floating_sidebar/surroundings.hpp"

#include "app/ui/board/board_auto_expand.hpp"
#include "app/ui/board/services.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::floating_sidebar {

namespace tk = toolkit;
namespace clip = engine::clip;

namespace {

bool inside(tk::Rect r, tk::Vec2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

bool slot_has_links(const clip::Clip& c, std::size_t slot) {
  return slot < c.macros.links.size() && !c.macros.links[slot].params.empty();
}

}  // namespace

MacrosOutcome macros_surroundings(tk::Ui& ui, const MacrosBoardReport& report, const MacrosSurroundings& hooks,
                                  clip::Clip& working) {
  MacrosOutcome out;
  const auto drag = get_param_drag(ui);
  const auto pointer = ui.pointer();

  // A drag in progress claims nothing: the dragged parameter's own highlight stays.
  if (!drag) {
    if (report.hovered_slot) {
      out.highlight_slot = report.hovered_slot;
    } else if (pointer) {
      for (std::size_t i = 0; i < kMacroSlots; ++i) {
        if (report.slot_rects[i] && slot_has_links(working, i) && inside(*report.slot_rects[i], *pointer)) {
          out.highlight_slot = i;
          break;
        }
      }
    }
  }

  std::vector<std::pair<std::size_t, clip::MacroEdit>> edits = report.edits;
  if (drag) {
    tk::Paint paint(ui);
    std::optional<std::size_t> over;
    if (pointer)
      for (std::size_t i = 0; i < kMacroSlots; ++i)
        if (report.slot_rects[i] && inside(*report.slot_rects[i], *pointer)) over = i;
    if (over) paint.stroke_rect(*report.slot_rects[*over], 2.0f, theme::current()->accent, tk::CornerRadii::all(4.0f));
    if (ui.pointer_released(tk::PointerButton::Primary)) {
      if (over && hooks.link_for_drag)
        if (auto edit = hooks.link_for_drag(drag->parameter)) edits.emplace_back(*over, std::move(*edit));
      // Every release ends the drag, over a slot or not; the boards settle
      // their auto-expansion against where it ended.
      if (pointer) record_drop_position(ui, *pointer);
      ui.memory().remove<ParamDrag>(ParamDrag::kId);
    }
  }

  if (hooks.learn) {
    for (std::size_t i = 0; i < kMacroSlots; ++i) {
      if (!report.slot_rects[i]) continue;
      if (auto a = control_learn::draw_control_learn_overlay(ui, *report.slot_rects[i], runtime::target::Macro{i},
                                                             *hooks.learn, true))
        out.learn_actions.emplace_back(UiAction::ControlLearn{std::move(*a)});
    }
  }

  for (auto& [slot, edit] : edits) {
    clip::ClipEdit e = clip::ClipEdit::Macro{slot, std::move(edit)};
    if (action::apply_working_edit(working, e)) out.applied.push_back(std::move(e));
  }
  return out;
}

bool layers_surroundings(tk::Ui& ui, tk::Rect board, const clip::Clip& clip,
                         const std::vector<clip::ClipEdit>& board_edits, std::optional<std::uint64_t> deck_drag_clip,
                         std::vector<ClipAction>& actions) {
  if (!board_edits.empty()) {
    clip::Clip updated = clip;
    std::vector<clip::ClipEdit> applied;
    for (const auto& e : board_edits)
      if (action::apply_working_edit(updated, e)) applied.push_back(e);
    if (!applied.empty()) actions.emplace_back(ClipAction::RecordedUpdate{std::move(updated), std::move(applied)});
  }
  // Dropping the edited clip onto itself means nothing.
  if (!deck_drag_clip || *deck_drag_clip == clip.id) return false;
  const auto pointer = ui.pointer();
  if (!pointer || !inside(board, *pointer)) return false;
  tk::Paint(ui).stroke_rect(board, 2.0f, theme::current()->accent, tk::CornerRadii::all(12.0f));
  if (!ui.pointer_released(tk::PointerButton::Primary)) return false;
  actions.emplace_back(ClipAction::DropClip{clip.id, *deck_drag_clip});
  return true;
}

}  // namespace quorvexia::app::ui::floating_sidebar
