// A white pill with a short dark text, after an effect's name in the
// output-group effect rack.
#pragma once

#include <string_view>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui::badge {

inline constexpr float kMarginX = 8.0f;
inline constexpr float kMarginY = 2.0f;
inline constexpr float kRadius = 24.0f;
inline constexpr float kTextSize = 10.0f;

Response badge(Region& region, std::string_view text);

}  // namespace quorvexia::app::ui::badge
