// Two panel utilities: a strip as wide as the region whatever its contents
// (the tool strip over the main preview), and a panel docked at the bottom
// of a region with a divider line in a colour of the caller's (the right
// panel's footer), the body filling the rest.
#pragma once

#include <functional>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui::panel {

// Runs `contents` in a left-to-right row across the region's available
// width, `height` high, without spacing between items.
void full_width_strip(Region& region, float height, const std::function<void(Region&)>& contents);

// A panel `height` high at the bottom of the region with a 1-point line in
// `divider` along its top; `body` fills what is above it.
void panel_with_divider(Region& region, Color32 divider, float height,
                        const std::function<void(Region&)>& panel, const std::function<void(Region&)>& body);

}  // namespace quorvexia::app::ui::panel
