#include "app/ui/components/inherited_value_input.hpp"

#include <algorithm>

#include "app/ui/components/help.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/components/value_input.hpp"
#include "app/ui/format/number.hpp"
#include "app/ui/theme/context_menu.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"

namespace quorvexia::app::ui {

namespace inherited_value_input {

std::size_t menu_entries(InheritedState state, HoldMode mode, MenuEntry (&out)[2]) {
  using K = InheritedState::Kind;
  using C = InheritedValueChange;
  const MenuEntry use_default{kUseDefault, {C::UseDefault{}}};
  const MenuEntry set_hold{kSetHold, {C::SetHold{true}}};
  const MenuEntry remove_hold{kRemoveHold, {C::SetHold{false}}};
  switch (mode) {
    case HoldMode::Off:
      if (state.kind == K::OverriddenNumber || state.kind == K::OverriddenHold) {
        out[0] = use_default;
        return 1;
      }
      return 0;
    case HoldMode::SetOnly:
      if (state.kind == K::OverriddenNumber) {
        out[0] = set_hold;
        return 1;
      }
      return 0;
    case HoldMode::Full:
      switch (state.kind) {
        case K::OverriddenNumber:
          out[0] = use_default;
          out[1] = set_hold;
          return 2;
        case K::OverriddenHold:
          out[0] = use_default;
          out[1] = remove_hold;
          return 2;
        default:
          out[0] = set_hold;
          return 1;
      }
  }
  return 0;
}

}  // namespace inherited_value_input

std::optional<InheritedValueChange> InheritedValueInput::show(Region& region) {
  namespace vi = value_input;
  namespace iv = inherited_value_input;
  using K = InheritedState::Kind;
  toolkit::Ui& ui = region.ui;
  const auto palette = theme::current();
  std::optional<InheritedValueChange> result;
  const Rect rect = region.lay.allocate(Vec2{width_, vi::kHeight});
  const Id id = id_.value_or(place_id("inherited_value_input", rect.min));
  const double lo = minimum_, hi = maximum_;

  const bool* editing = ui.memory().peek<bool>(vi::editing_slot(id));
  Response r;
  if (editing && *editing && region.enabled) {
    r = ui.interact(rect, id, toolkit::Sense::hover());
    const TextEditOutcome outcome = vi::render_text_edit(ui, rect, id, {"", false, {}, {}, 1.0, lo, hi});
    if (const auto* c = outcome.commit())
      result = InheritedValueChange{InheritedValueChange::SetOverride{static_cast<float>(c->value)}};
    else if (outcome.cleared())
      result = InheritedValueChange{InheritedValueChange::UseDefault{}};
  } else {
    r = region.enabled ? ui.interact(rect, id, toolkit::Sense::click_and_drag().focusable())
                       : ui.interact(rect, id, toolkit::Sense::hover());
    r.enabled = region.enabled;
    if (region.enabled) activate_from_keyboard(ui, r);
    vi::paint_input_frame(
        ui, rect,
        r.hovered || r.dragged ? roles::input_border_hover(*palette) : roles::input_border(*palette));
    const bool inherited = state_.kind == K::InheritedHold || state_.kind == K::InheritedNumber;
    const Color32 colour = inherited ? roles::text_secondary(*palette) : roles::input_value(*palette);
    const std::string_view text =
        state_.number() ? std::string_view(vi::cached_number_text(ui, id, state_.value, decimals_))
                        : iv::kHoldText;
    const LineText line = measure_line(ui, theme::styles::kMediumFamily, 12.0f, text);
    paint_line(ui, line, {rect.min.x + 6.0f, rect.center().y - line.extent.y * 0.5f}, colour);

    const std::optional<double> d = vi::drag_value_delta(ui, r, speed_);
    if (state_.number() && d && *d != 0.0) {
      const float next = static_cast<float>(state_.value + *d);
      result = InheritedValueChange{
          InheritedValueChange::SetOverride{std::min(std::max(next, minimum_), maximum_)}};
    }
    if (r.clicked_primary() && region.enabled)
      vi::begin_editing(ui, id, state_.number() ? vi::edit_text(state_.value, 1.0, true) : std::string());
    if (state_.kind == K::InheritedNumber) help(ui, r, iv::kInheritedHelp);
  }

  iv::MenuEntry entries[2];
  const std::size_t count = iv::menu_entries(state_, hold_mode_, entries);
  if (count > 0 && region.enabled) {
    theme::context_menu_requested(ui, r, [&](theme::ContextMenu& menu) {
      for (std::size_t i = 0; i < count; ++i) {
        if (menu.item(entries[i].label).clicked_primary()) {
          result = entries[i].change;
          menu.close();
        }
      }
    });
  }
  return result;
}

}  // namespace quorvexia::app::ui
