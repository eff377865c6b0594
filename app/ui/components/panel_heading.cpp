#include "app/ui/components/panel_heading.hpp"

#include "app/ui/board/board_separator.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/layout/lay.hpp"

namespace quorvexia::app::ui::panel_heading {

void panel_heading(Region& region, std::string_view title) {
  toolkit::Ui& ui = region.ui;
  const Rect row = region.lay.allocate(Vec2{region.lay.available().x, kRowHeight});
  const LineText label = measure_line(ui, theme::styles::kMediumFamily, kTextSize, title);
  paint_line(ui, label, {row.min.x, row.center().y - label.extent.y * 0.5f},
             roles::text_primary(*theme::current()));
  region.lay.skip(kSpaceAfter);
  board_separator::skip_next_board_separator(ui);
}

}  // namespace quorvexia::app::ui::panel_heading
