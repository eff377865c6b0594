// The body of an output-group preview window: the group's newest preview
// geometry on a square as large as the window's panel allows, always painted
// by the GUI's own painter. The side drawn goes back to the window's state,
// from which the preview worker learns the size to build for.
//
// Thread ownership: the GUI thread.
#pragma once

#include <optional>

#include "engine/geometry/preview.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
class Lay;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui::preview::output_group_preview {

// Width in points of the group preview's lines.
inline constexpr float kLineWidth = 2.0f;

// Takes all of `lay`'s remaining space. `geometry` is absent until the
// window's first geometry arrives; `preview_size` receives the square's
// side in points, also when the panel is too small to draw anything.
void show_body(toolkit::Ui& ui, toolkit::Lay& lay, const std::optional<engine::geometry::PrebuiltGeometry>& geometry,
               float& preview_size);

}  // namespace quorvexia::app::ui::preview::output_group_preview
