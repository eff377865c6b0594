#include "app/ui/components/section_header.hpp"

#include "app/ui/components/palette.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui {

void SectionHeader::paint(toolkit::Ui& ui, Rect rect, RuleStroke rule_stroke, Color32 fill) const {
  toolkit::Paint paint(ui);
  if (filled) paint.fill_rect(rect, fill);
  const LineText label = measure_line(ui, theme::styles::kSemiboldFamily, kTextSize, title);
  paint_line(ui, label, {rect.min.x + kTextInset, rect.center().y - label.extent.y * 0.5f},
             roles::text_secondary(*theme::current()));
  paint.line({rect.min.x, rect.max.y}, {rect.max.x, rect.max.y}, rule_stroke.width, rule_stroke.color);
}

}  // namespace quorvexia::app::ui
