// The title line at the top of a side panel; the board right under it is
// drawn without its separator line.
#pragma once

#include <string_view>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui::panel_heading {

inline constexpr float kTextSize = 12.0f;
inline constexpr float kSpaceAfter = 8.0f;
// The toolkit's standard height of an interactive row.
inline constexpr float kRowHeight = 18.0f;

void panel_heading(Region& region, std::string_view title);

}  // namespace quorvexia::app::ui::panel_heading
