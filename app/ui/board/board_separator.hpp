// The thin line with air above and below that divides the boards of a
// region. Panels switch lines on before their boards and off after them;
// every board asks for its line before anything else; a heading above a
// group of boards skips the line of the board that follows it.
#pragma once

#include "app/ui/toolkit/core/id.hpp"
#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app::ui {

struct Region;

namespace board_separator {

// bool: lines are drawn between the boards of the current region.
inline const toolkit::Id kEnabledId = toolkit::Id::of("board_separators_enabled");
// bool: the next board that would draw a line draws none.
inline const toolkit::Id kSkipNextId = toolkit::Id::of("board_skip_next_separator");

inline constexpr float kSpaceAbove = 8.0f;
inline constexpr float kSpaceBelow = 8.0f;
inline constexpr float kLineWidth = 1.0f;
// A board less than this below the top of its region is its first item.
inline constexpr float kFirstItemTolerance = 1.0f;

inline void set_board_separators(toolkit::Ui& ui, bool on) { ui.memory().insert(kEnabledId, on); }
inline void skip_next_board_separator(toolkit::Ui& ui) { ui.memory().insert(kSkipNextId, true); }

// Draws the line above the board about to be added to `region`, or nothing.
void paint_board_separator(Region& region);

}  // namespace board_separator

}  // namespace quorvexia::app::ui
