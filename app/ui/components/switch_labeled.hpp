// The on/off switch of form rows, bound to a bool: a click flips it and the
// response reports the change in that frame. The form-controls set brings
// the animated switch; until then this file's plain one serves the board
// headers.
#pragma once

#include <string_view>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

inline constexpr Vec2 kSwitchSize{32.0f, 20.0f};

Response switch_labeled(Region& region, bool& on, std::string_view label);

}  // namespace quorvexia::app::ui
