#include "app/ui/preview/output_group_preview.hpp"

#include "app/ui/preview/overlay.hpp"
#include "app/ui/preview/square.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::preview::output_group_preview {

void show_body(toolkit::Ui& ui, toolkit::Lay& lay, const std::optional<engine::geometry::PrebuiltGeometry>& geometry,
               float& preview_size) {
  const toolkit::Rect rect = lay.allocate(lay.available());
  const float side = square_side(rect.size());
  if (side > kMinSide) {
    const toolkit::Rect square = centred_square(rect, side);
    ui.push_clip(square);
    if (geometry && has_output(*geometry)) {
      toolkit::Paint paint(ui);
      render_overlay_from_geometry(paint, square, *geometry, kLineWidth);
    }
    ui.pop_clip();
  }
  preview_size = side;
}

}  // namespace quorvexia::app::ui::preview::output_group_preview
