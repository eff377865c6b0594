#include "app/ui/components/dropdown/row.hpp"

#include <algorithm>

#include "app/ui/components/dropdown.hpp"
#include "app/ui/components/help.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui::row {

namespace {
// The toolkit's proportional family.
constexpr std::string_view kFamily = "sans";
}  // namespace

void paint_row_background(toolkit::Ui& ui, Rect rect, bool selected, bool active) {
  if (!selected && !active) return;
  const auto palette = theme::current();
  toolkit::Paint(ui).fill_rect(rect, selected ? roles::surface_selected(*palette) : roles::surface_hover(*palette),
                               toolkit::CornerRadii::all(kRadius));
}

void paint_item_content(toolkit::Ui& ui, Rect rect, DropdownItem& item, Color32 label_color,
                        std::optional<MatchRange> match) {
  float left = rect.min.x + kInset;
  float right = rect.max.x - kInset;
  if (item.prefix) {
    const float w = item.prefix_width.value_or(kPrefixWidth);
    toolkit::Lay child = toolkit::Lay::row(Rect{{left, rect.min.y}, {left + w, rect.min.y + kMenuRowHeight}}, 0.0f);
    Region region{ui, child, item.enabled};
    std::exchange(item.prefix, nullptr)(region);
    left += child.used().width() + kGap;
  }
  if (item.trailing) {
    toolkit::Lay child = toolkit::Lay::row_rtl(Rect{{right - kPrefixWidth, rect.min.y}, {right, rect.max.y}}, 0.0f);
    Region region{ui, child, item.enabled};
    std::exchange(item.trailing, nullptr)(region);
    right -= child.used().width() + kGap;
  }

  toolkit::FontRegistry* fonts = ui.fonts();
  if (!fonts || !fonts->has_family(kFamily) || item.label.empty()) return;
  const auto palette = theme::current();
  const std::string_view label = item.label;
  toolkit::TextRun runs[3];
  std::size_t count = 0;
  auto run = [&](std::string_view text, Color32 color) {
    if (!text.empty()) runs[count++] = {kFamily, kLabelSize, kLabelSize, color, text};
  };
  if (match && match->start < label.size()) {
    const std::size_t s = match->start;
    const std::size_t e = std::min(s + match->length, label.size());
    run(label.substr(0, s), label_color);
    run(label.substr(s, e - s), roles::accent_muted(*palette));
    run(label.substr(e), label_color);
  } else {
    run(label, label_color);
  }
  thread_local toolkit::TextLayout layout;
  layout.build(*fonts, std::span<const toolkit::TextRun>(runs, count),
               {.wrap_width = std::max(0.0f, right - left), .max_lines = 1});
  toolkit::Paint paint(ui);
  layout.paint(paint, {left, rect.center().y - layout.size().y * 0.5f});
}

Response menu_row(Region& region, std::string_view key, DropdownItem item) {
  toolkit::Ui& ui = region.ui;
  const Rect rect = region.lay.allocate(kMenuRowHeight);
  const bool enabled = item.enabled && region.enabled;
  Response r = ui.interact(rect, place_id("menu_row", rect.min).with(key),
                           enabled ? toolkit::Sense::click().focusable() : toolkit::Sense::hover());
  r.enabled = enabled;
  if (item.help) help(ui, r, *item.help);
  const auto palette = theme::current();
  const Color32 color = enabled ? roles::text_primary(*palette) : roles::text_disabled(*palette);
  if (!ui.clip().intersect(rect).empty()) {
    paint_row_background(ui, rect, item.selected, r.hovered);
    paint_item_content(ui, rect, item, color, std::nullopt);
  }
  return r;
}

}  // namespace quorvexia::app::ui::row
