#include "app/ui/board/board_auto_expand.hpp"

#include <algorithm>
#include <cmath>

#include "app/ui/board/services.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/components/tween.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui {

AutoExpandState& AutoExpandState::get(toolkit::Ui& ui) {
  return ui.memory().get_or_insert<AutoExpandState>(kId);
}

void record_drop_position(toolkit::Ui& ui, Vec2 position) { AutoExpandState::get(ui).drop_pos = position; }

DragContext DragContext::read(toolkit::Ui& ui) {
  const ModulationDragState modulation = ModulationDragState::get(ui);
  DragContext d;
  d.time = tween::input_seconds(ui);
  d.source_drag = modulation.dragging;
  d.param_drag = get_param_drag(ui).has_value();
  d.color = modulation.color;
  return d;
}

bool contains_inclusive(Rect r, Vec2 p) {
  return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y;
}

bool dwell_expand(toolkit::Ui& ui, AutoExpandState& state, const DragContext& drag, Id board,
                  std::string_view name, Rect header) {
  const std::optional<Vec2> pointer = ui.pointer();
  if (!pointer || !contains_inclusive(header, *pointer)) return false;
  if (!drag.param_drag && !(drag.source_drag && name != kModulationExemptName)) return false;
  state.dwell_seen = true;
  if (state.dwell_board != board.value) {
    state.dwell_board = board.value;
    state.dwell_start = drag.time;
  }
  const float progress = static_cast<float>(std::min(2.0 * (drag.time - state.dwell_start), 1.0));
  const Color32 colour = drag.color.value_or(roles::drop_green(*theme::current()));
  const auto alpha = static_cast<std::uint8_t>(std::clamp(kDwellFillAlpha * progress, 0.0f, 255.0f));
  toolkit::Paint paint(ui);
  paint.fill_rect(header, Color32::from_unmultiplied(colour.r, colour.g, colour.b, alpha));
  paint.fill_rect({{header.min.x, header.max.y - kDwellBarHeight},
                   {header.min.x + header.width() * progress, header.max.y}},
                  scale_channels(colour, kDwellBarFactor), toolkit::CornerRadii::all(kDwellBarRadius));
  if (progress >= 1.0f) {
    state.expanded.insert(board.value);
    state.dwell_board = 0;
    return true;
  }
  ui.request_repaint();
  return false;
}

bool auto_close_expanded(toolkit::Ui& ui, AutoExpandState& state, Id board, Rect header,
                         std::optional<Rect> body) {
  if (!state.expanded.contains(board.value)) return false;
  Rect area = header;
  if (body) {
    auto lo = [](float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); };
    auto hi = [](float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); };
    area = {{lo(header.min.x, body->min.x), lo(header.min.y, body->min.y)},
            {hi(header.max.x, body->max.x), hi(header.max.y, body->max.y)}};
  }
  if (const auto pointer = ui.pointer(); pointer && contains_inclusive(area, *pointer)) return false;
  state.expanded.erase(board.value);
  state.expanded_rects.erase(board.value);
  return true;
}

bool settle_after_drop(AutoExpandState& state, Id board, bool drag_active) {
  if (!state.expanded.contains(board.value) || !state.was_dragging || drag_active) return false;
  const auto rect = state.expanded_rects.find(board.value);
  const bool keep = state.drop_pos && rect != state.expanded_rects.end() &&
                    contains_inclusive(rect->second, *state.drop_pos);
  state.expanded.erase(board.value);
  state.expanded_rects.erase(board.value);
  return !keep;
}

void roll_over_pass(AutoExpandState& state, std::uint64_t pass, bool drag_active) {
  if (state.last_pass == pass) return;
  if (!state.dwell_seen) state.dwell_board = 0;  // a whole pass without a dwell
  state.dwell_seen = false;
  state.was_dragging = state.dragging_in_pass;
  state.dragging_in_pass = drag_active;
  // The drop stays known through the pass in which the boards settle.
  if (!state.was_dragging && !drag_active) {
    state.drop_pos.reset();
    state.dwell_board = 0;
  }
  state.last_pass = pass;
}

}  // namespace quorvexia::app::ui
