#include "app/ui/components/segmented_control.hpp"

#include "app/ui/components/help.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/components/tween.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui {

namespace {
LineText content_of(toolkit::Ui& ui, const Segment& s) {
  return s.icon ? measure_line(ui, icon_font::kRegularFamily, segmented::kIconSize, s.icon->glyph())
                : measure_line(ui, theme::styles::kMediumFamily, segmented::kTextSize, s.label);
}
}  // namespace

SegmentedResponse SegmentedControl::show(Region& region) && {
  toolkit::Ui& ui = region.ui;
  const auto palette = theme::current();
  const std::size_t n = segments_.size();
  float sum = 0.0f;
  for (const Segment& s : segments_) sum += content_of(ui, s).extent.x + 2 * segmented::kContentMargin;
  const float width = sum + segmented::kGap * static_cast<float>(n > 0 ? n - 1 : 0) + 2 * segmented::kPadding;
  const Rect track = region.lay.allocate(Vec2{width, segmented::kTrackHeight});
  toolkit::Paint paint(ui);
  paint.fill_rect(track, roles::segmented_track(*palette), toolkit::CornerRadii::all(segmented::kTrackRadius));

  SegmentedResponse out;
  out.rect = track;
  float x = track.min.x + segmented::kPadding;
  for (const Segment& s : segments_) {
    const float w = content_of(ui, s).extent.x + 2 * segmented::kContentMargin;
    out.segment_rects.push_back({{x, track.min.y + segmented::kPadding}, {x + w, track.min.y + segmented::kPadding + segmented::kSegmentHeight}});
    x += w + segmented::kGap;
  }
  std::optional<std::size_t> selection = selected_;
  bool hovered[RectList::kInline] = {};
  for (std::size_t i = 0; i < n; ++i) {
    const Response r = ui.interact(out.segment_rects[i], id_.with("seg", i),
                                   region.enabled ? toolkit::Sense::click() : toolkit::Sense::hover());
    if (i < RectList::kInline) hovered[i] = r.hovered;
    if (r.hovered && region.enabled) ui.set_cursor(toolkit::CursorIcon::Hand);
    if (segments_[i].icon) help(ui, r, segments_[i].label);
    if (region.enabled && r.clicked_primary() && selection != i) selection = i;
  }

  // The pill follows this frame's click; the contents go over it.
  if (selection && *selection < n) {
    const Rect target = out.segment_rects[*selection];
    const float edge = tween::animate_tween(ui, id_.with("seg_pill_edge"), target.min.x);
    const float w = tween::animate_tween(ui, id_.with("seg_pill_width"), target.width());
    const Rect pill{{edge, track.min.y + segmented::kPadding}, {edge + w, track.min.y + segmented::kPadding + segmented::kSegmentHeight}};
    paint.fill_rect(pill, roles::button_bg(*palette), toolkit::CornerRadii::all(segmented::kPillRadius));
    paint.stroke_rect(pill, 1.0f, roles::button_border(*palette), toolkit::CornerRadii::all(segmented::kPillRadius),
                      toolkit::StrokeAlign::Inside);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const LineText content = content_of(ui, segments_[i]);
    const bool hover = i < RectList::kInline && hovered[i];
    const Color32 color = selection == i ? roles::button_text(*palette)
                          : hover        ? roles::text_bright(*palette)
                                         : roles::text_disabled(*palette);
    const Vec2 c = out.segment_rects[i].center();
    paint_line(ui, content, {c.x - content.extent.x * 0.5f, c.y - content.extent.y * 0.5f}, color);
  }
  out.selected = selection.value_or(0);
  out.changed = selection.has_value() && selection != selected_;
  return out;
}

}  // namespace quorvexia::app::ui
