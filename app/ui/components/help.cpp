#include "app/ui/components/help.hpp"

#include <algorithm>

#include "app/ui/components/a11y.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/components/tween.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/area.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui {

namespace {

// Which widget the pointer rests on, since when, and how far down this
// frame's tooltips of that widget already reach (several stack).
struct TooltipHover {
  Id widget;
  double since = 0.0;
  std::uint64_t frame = 0;
  float stacked = 0.0f;
};
const Id kHoverId = Id::of("quorvexia_tooltip_hover");
const Id kLabelLayoutId = Id::of("quorvexia_tooltip_label");

void show_tooltip(toolkit::Ui& ui, const Response& r, const std::function<void(Region&)>& content) {
  TooltipHover& hover = ui.memory().get_or_insert<TooltipHover>(kHoverId);
  const double now = tween::input_seconds(ui);
  if (!r.hovered) {
    if (hover.widget == r.id) hover.widget = {};
    return;
  }
  if (hover.widget != r.id) hover = {r.id, now, ui.frame(), 0.0f};
  const double waited = now - hover.since;
  if (waited < help_style::kTooltipDelay) {
    ui.request_repaint_after(toolkit::from_seconds(help_style::kTooltipDelay - waited));
    return;
  }
  if (hover.frame != ui.frame()) {
    hover.frame = ui.frame();
    hover.stacked = 0.0f;
  }
  const Vec2 pointer = ui.pointer().value_or(r.rect.max);
  const float pad = help_style::kPadding;
  const Vec2 at{pointer.x + 12.0f, pointer.y + 18.0f + hover.stacked};
  const Rect outer{at, {at.x + help_style::kTooltipWidth + 2 * pad, ui.display_rect().max.y}};
  const std::uint64_t n = static_cast<std::uint64_t>(hover.stacked * 64.0f);
  toolkit::AreaScope area(ui, Id::of("quorvexia_tooltip", n), outer);
  toolkit::Paint paint(ui);
  const toolkit::ShapeSlot bg = paint.reserve_slot();
  toolkit::Lay lay = toolkit::Lay::column(outer.shrink(pad), 4.0f);
  Region region{ui, lay, true};
  content(region);
  const Rect used = lay.used();
  const Rect box{
      at, {at.x + std::max(used.width(), 0.0f) + 2 * pad, at.y + std::max(used.height(), 0.0f) + 2 * pad}};
  const auto palette = theme::current();
  paint.fill_slot(bg, box, roles::card_bg(*palette), toolkit::CornerRadii::all(4.0f));
  paint.stroke_rect(box, 1.0f, roles::panel_divider(*palette), toolkit::CornerRadii::all(4.0f),
                    toolkit::StrokeAlign::Inside);
  hover.stacked += box.height() + 4.0f;
}

}  // namespace

std::string_view first_line(std::string_view text) {
  const std::size_t feed = text.find('\n');
  if (feed == std::string_view::npos) return text;
  std::string_view line = text.substr(0, feed);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void help_label(Region& region, std::string_view text) {
  toolkit::Ui& ui = region.ui;
  toolkit::FontRegistry* fonts = ui.fonts();
  const float width = region.lay.available().x;
  if (!fonts || !fonts->has_family(theme::styles::kMediumFamily)) {
    region.lay.allocate(Vec2{width, help_style::kLineHeight});
    return;
  }
  toolkit::TextLayout& layout = ui.memory().get_or_insert<toolkit::TextLayout>(kLabelLayoutId);
  const toolkit::TextRun run{theme::styles::kMediumFamily, help_style::kTextSize, help_style::kLineHeight,
                             roles::text_primary(*theme::current()), text};
  layout.build(*fonts, run, {.wrap_width = width});
  const Rect rect =
      region.lay.allocate(Vec2{layout.size().x, std::max(layout.size().y, help_style::kLineHeight)});
  toolkit::Paint paint(ui);
  layout.paint(paint, rect.min);
}

void describe_for_screen_readers(toolkit::Ui& ui, const Response& r, std::string_view text) {
  A11yTree* tree = A11yTree::active(ui);
  if (!tree) return;
  A11yNode& node = tree->node(r.id);
  if (node.label.empty() && node.value.empty()) node.label.assign(first_line(text));
  node.description.assign(text);
}

const Response& help_ui(toolkit::Ui& ui, const Response& r, const std::function<void(Region&)>& content) {
  // One kind of tooltip per widget state, so disabled controls explain
  // themselves too.
  show_tooltip(ui, r, content);
  return r;
}

const Response& help(toolkit::Ui& ui, const Response& r, std::string_view text) {
  describe_for_screen_readers(ui, r, text);
  return help_ui(ui, r, [text](Region& region) { help_label(region, text); });
}

const Response& disabled_reason(toolkit::Ui& ui, const Response& r, std::string_view reason) {
  if (r.enabled) return r;
  show_tooltip(ui, r, [reason](Region& region) { help_label(region, reason); });
  return r;
}

}  // namespace quorvexia::app::ui
