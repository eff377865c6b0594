// An OSC address shown as a label in the learn window and the OSC settings
// rows: monospace, wrapped at exactly the character that reaches the width
// (addresses have long segments without spaces), never cut.
#pragma once

#include <string_view>
#include <vector>

namespace quorvexia::app::ui {
struct Region;
}
namespace quorvexia::app::ui::toolkit {
class FontRegistry;
}

namespace quorvexia::app::ui::osc_learn {

inline constexpr float kAddressSize = 12.0f;

// The rows of `address` in `family` at `size` within `width` (at least 1):
// each row takes characters while they fit, and always at least one.
std::vector<std::string_view> wrap_anywhere(toolkit::FontRegistry& fonts, std::string_view family, float size,
                                            std::string_view address, float width);

// The address as a label over the region's available width.
void wrapped_address_label(Region& region, std::string_view address);

}  // namespace quorvexia::app::ui::osc_learn
