// The orange warning mark over a clip whose source is missing or broken:
// painted on top of whatever lies under it, allocating nothing.
#pragma once

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui::broken_badge {

inline constexpr Vec2 kCentreOffset{9.0f, 9.0f};
inline constexpr float kRadius = 8.0f;
inline constexpr Color32 kDisc{0, 0, 0, 180};
inline constexpr float kGlyphSize = 14.0f;

// The mark with its top-left near `anchor`: it covers anchor + 1 to anchor + 17.
void paint(toolkit::Ui& ui, Vec2 anchor);

}  // namespace quorvexia::app::ui::broken_badge
