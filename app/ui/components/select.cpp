#include "app/ui/components/select.hpp"

#include <algorithm>

#include "app/ui/components/dropdown.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui {

LineText caret_galley(toolkit::Ui& ui) {
  return measure_line(ui, icon_font::kBoldFamily, select::kCaretSize, icon_font::icons::caret_down.glyph());
}

float Select::fit_width(toolkit::Ui& ui, std::span<const std::string_view> labels) {
  const float caret = caret_galley(ui).extent.x;
  float widest = 0.0f;
  for (const std::string_view label : labels)
    widest = std::max(widest, measure_line(ui, theme::styles::kMediumFamily, select::kTextSize, label).extent.x + select::kPadding +
                                  select::kCaretGap + caret + select::kPadding);
  return widest;
}

Response Select::ui(Region& region) && {
  toolkit::Ui& ui = region.ui;
  const auto palette = theme::current();
  const LineText caret = caret_galley(ui);
  const float available = std::max(0.0f, region.lay.available().x);
  const float bound = std::max(0.0f, std::min(max_width_.value_or(available), available));

  // The label on one line, cut to what the bound leaves beside the caret.
  thread_local toolkit::TextLayout label;
  float label_width = 0.0f;
  toolkit::FontRegistry* fonts = ui.fonts();
  const bool laid_out = fonts && fonts->has_family(theme::styles::kMediumFamily) && !text_.empty();
  if (laid_out) {
    label.build(*fonts, toolkit::TextRun{theme::styles::kMediumFamily, select::kTextSize, select::kTextSize, {}, text_},
                {.wrap_width = std::max(0.0f, bound - 2 * select::kPadding - select::kCaretGap - caret.extent.x), .max_lines = 1});
    label_width = label.size().x;
  }
  const float width =
      std::min(std::max(label_width + select::kPadding + select::kCaretGap + caret.extent.x + select::kPadding, min_width_), bound);
  const Rect rect = region.lay.allocate(Vec2{width, select::kHeight});
  const bool enabled = region.enabled;
  Response r = ui.interact(rect, place_id("select", rect.min),
                           enabled ? toolkit::Sense::click().focusable() : toolkit::Sense::hover());
  r.enabled = enabled;
  const bool open = dropdown::is_open(ui, r);
  // Enter and Space open a closed popup from the keyboard; while it is open
  // Enter belongs to the list (it picks the highlighted row).
  if (enabled && !open) activate_from_keyboard(ui, r);
  Color32 fill = roles::button_bg(*palette);
  Color32 text = roles::button_text(*palette);
  if (open) {
    fill = roles::button_bg_active(*palette);
    text = roles::button_text_hover(*palette);
  } else if (enabled && r.pressed) {
    fill = roles::button_bg_active(*palette);
    text = r.hovered ? roles::button_text_hover(*palette) : roles::button_text(*palette);
  } else if (enabled && r.hovered) {
    fill = roles::button_bg_hover(*palette);
    text = roles::button_text_hover(*palette);
  }

  if (!ui.clip().intersect(rect).empty()) {
    toolkit::Paint paint(ui);
    paint.fill_rect(rect, fill, toolkit::CornerRadii::all(select::kRadius));
    paint.stroke_rect(rect, 1.0f, roles::button_border(*palette), toolkit::CornerRadii::all(select::kRadius),
                      toolkit::StrokeAlign::Inside);
    if (laid_out) {
      // The layout was built without a colour: paint it in this frame's.
      label.build(*fonts, toolkit::TextRun{theme::styles::kMediumFamily, select::kTextSize, select::kTextSize, text, text_},
                  {.wrap_width = std::max(0.0f, bound - 2 * select::kPadding - select::kCaretGap - caret.extent.x), .max_lines = 1});
      label.paint(paint, {rect.min.x + select::kPadding, rect.center().y - label.size().y * 0.5f});
    }
    const float caret_x =
        std::max(rect.max.x - select::kPadding - caret.extent.x, rect.min.x + select::kPadding + label_width + select::kCaretGap);
    paint_line(ui, caret, {caret_x, rect.center().y - caret.extent.y * 0.5f}, roles::text_disabled(*palette));
  }
  if (enabled && r.hovered) ui.set_cursor(toolkit::CursorIcon::Hand);
  return r;
}

}  // namespace quorvexia::app::ui
