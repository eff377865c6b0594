#include "app/ui/components/tabs.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/ui/components/palette.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui {

namespace {
constexpr float kIconLeft = 10.0f;
constexpr float kLabelLeft = 28.0f;
// The highlights are fixed tints of the muted grey, not palette roles.
constexpr Color32 kSelectedFill = Color32::from_unmultiplied(136, 140, 144, 54);
constexpr Color32 kHoverFill = Color32::from_unmultiplied(136, 140, 144, 28);
}  // namespace

tabs::Strip tabs::strip(std::span<const float> label_widths, float available, bool centered) {
  tabs::Strip s;
  for (const float w : label_widths) s.total += w + tabs::kChrome;
  if (!label_widths.empty()) s.total += tabs::kGap * static_cast<float>(label_widths.size() - 1);
  if (centered) s.lead = std::round(std::max((available - s.total) * 0.5f, 0.0f) * 32.0f) / 32.0f;
  return s;
}

TabsResponse Tabs::show(Region& region) && {
  toolkit::Ui& ui = region.ui;
  const auto palette = theme::current();
  const std::size_t n = tabs.size();
  std::size_t current = std::min(selected, n > 0 ? n - 1 : 0);
  const std::size_t given = current;

  thread_local std::vector<float> widths;
  thread_local std::vector<char> hovered;
  widths.clear();
  hovered.assign(n, 0);
  for (const Tab& t : tabs) widths.push_back(measure_line(ui, theme::styles::kMediumFamily, tabs::kTextSize, t.label).extent.x);
  const float available = region.lay.available().x;
  const tabs::Strip s = tabs::strip(widths, available, centered);
  const Rect band = region.lay.allocate(Vec2{available, tabs::kHeight});

  TabsResponse out;
  float x = band.min.x + s.lead;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) x += tabs::kGap;
    const Rect r{{x, band.min.y}, {x + widths[i] + tabs::kChrome, band.min.y + tabs::kHeight}};
    x = r.max.x;
    const Response resp = ui.interact(r, place_id("tab", r.min),
                                      region.enabled ? toolkit::Sense::click() : toolkit::Sense::hover());
    if (region.enabled && resp.clicked_primary()) current = i;
    if (resp.hovered && region.enabled) ui.set_cursor(toolkit::CursorIcon::Hand);
    hovered[i] = resp.hovered;
    out.tab_rects.push_back(r);
  }
  toolkit::Paint paint(ui);
  for (std::size_t i = 0; i < n; ++i) {
    const Rect r = out.tab_rects[i];
    const bool is_current = i == current;
    const Color32 color = is_current ? roles::text_primary(*palette) : roles::text_secondary(*palette);
    if (is_current)
      paint.fill_rect(r, kSelectedFill, toolkit::CornerRadii::all(tabs::kRadius));
    else if (hovered[i])
      paint.fill_rect(r, kHoverFill, toolkit::CornerRadii::all(tabs::kRadius));
    const float cy = r.center().y;
    const LineText icon = measure_line(ui, icon_font::kRegularFamily, tabs::kIconSize, tabs[i].icon.glyph());
    paint_line(ui, icon,
               {r.min.x + kIconLeft + (tabs::kIconSize - icon.extent.x) * 0.5f, cy - icon.extent.y * 0.5f}, color);
    const LineText label = measure_line(ui, theme::styles::kMediumFamily, tabs::kTextSize, tabs[i].label);
    paint_line(ui, label, {r.min.x + kLabelLeft, cy - label.extent.y * 0.5f}, color);
  }
  out.selected = current;
  out.changed = current != given;
  return out;
}

}  // namespace quorvexia::app::ui
