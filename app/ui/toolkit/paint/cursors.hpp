// Pointer shapes. The window system's standard set covers the arrow, text,
// crosshair, hand and the straight resizes; the others (grab, grabbing,
// copy, not-allowed and the diagonal resizes) are drawn here as images.
#pragma once

#include <optional>

#include "app/ui/toolkit/core/image.hpp"
#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app::ui::toolkit {

struct CursorImage {
  Image image;  // white shape with a black outline, transparent around it
  int hot_x = 0;
  int hot_y = 0;
};

// The drawn image of `icon`, or nullopt for the icons of the standard set.
std::optional<CursorImage> cursor_image(CursorIcon icon);

}  // namespace quorvexia::app::ui::toolkit
