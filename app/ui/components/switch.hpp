// The on/off switch of form rows and board headers, bound to a bool: a pill
// track whose knob slides from left (off) to right (on) and widens while
// pressed. A click (or Enter or Space on the focused switch) flips the value
// and the response reports the change in that frame. It draws no text; its
// label is the accessible name only.
#pragma once

#include <string_view>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

inline constexpr Vec2 kSwitchSize{32.0f, 20.0f};
inline constexpr std::string_view kSwitchDefaultName = "Toggle";

// The knob's rectangle in `track` at position `t` (0 off, 1 on) and press
// amount `p` (0 released, 1 held): 16 + 4p wide, 16 high, 2 points from the
// track's ends.
Rect switch_knob_rect(Rect track, float t, float p);

Response switch_labeled(Region& region, bool& on, std::string_view label);
// The same, named "Toggle" for the screen reader.
Response toggle_switch(Region& region, bool& on);

}  // namespace quorvexia::app::ui
