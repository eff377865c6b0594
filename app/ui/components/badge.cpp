#include "app/ui/components/badge.hpp"

#include "app/ui/components/palette.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::badge {

Response badge(Region& region, std::string_view text) {
  toolkit::Ui& ui = region.ui;
  const LineText label = measure_line(ui, theme::styles::kMediumFamily, kTextSize, text);
  const Rect rect = region.lay.allocate(label.extent + Vec2{2 * kMarginX, 2 * kMarginY});
  const auto palette = theme::current();
  toolkit::Paint(ui).fill_rect(rect, roles::badge_bg(*palette), toolkit::CornerRadii::all(kRadius));
  paint_line(ui, label, rect.min + Vec2{kMarginX, kMarginY}, roles::badge_text(*palette));
  return ui.interact(rect, place_id("badge", rect.min), toolkit::Sense::hover());
}

}  // namespace quorvexia::app::ui::badge
