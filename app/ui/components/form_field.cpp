#include "app/ui/components/form_field.hpp"

#include <algorithm>
#include <cmath>

#include "app/ui/components/palette.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::form_field {

namespace {

constexpr float kAfterCaption = 8.0f;
constexpr float kRowHeight = 18.0f;

struct BoxStyle {
  Color32 bg, border, hover, focus, placeholder;
  float radius;
  Vec2 margin;
};

LineEditResult boxed(Region& region, const TextEdit& edit, const BoxStyle& box, std::string_view family,
                     float size) {
  toolkit::Ui& ui = region.ui;
  const float height = size + 4.0f + box.margin.y * 2.0f;
  const float width = std::isfinite(edit.width) ? edit.width : region.lay.available().x;
  const Rect rect = region.lay.allocate(Vec2{width, height});
  const bool focused = ui.focused() == edit.id;
  // The frame's state is last frame's focus and this frame's hover.
  const bool hovered = ui.pointer() && ui.reachable(*ui.pointer(), rect);
  toolkit::Paint paint(ui);
  const auto radii = toolkit::CornerRadii::all(box.radius);
  paint.fill_rect(rect, box.bg, radii);
  paint.stroke_rect(rect, 1.0f,
                    focused   ? box.focus
                    : hovered ? box.hover
                              : box.border,
                    radii, toolkit::StrokeAlign::Inside);
  const Rect inner{rect.min + box.margin, rect.max - box.margin};
  const auto palette = theme::current();
  LineEditStyle style{family, size, roles::text_primary(*palette)};
  style.hint = edit.hint;
  style.hint_color = box.placeholder;
  if (!region.enabled) {
    LineEditResult out;
    out.response = ui.interact(rect, edit.id, toolkit::Sense::hover());
    out.response.enabled = false;
    paint_line(ui, measure_line(ui, family, size, edit.buffer), {inner.min.x, inner.center().y - size * 0.5f},
               style.text);
    return out;
  }
  return line_edit(ui, inner, edit.id, edit.buffer, style);
}

}  // namespace

void form_label(Region& region, std::string_view caption) {
  const LineText line = measure_line(region.ui, theme::styles::kMediumFamily, kCaptionSize, caption);
  const Rect rect = region.lay.allocate(line.extent);
  paint_line(region.ui, line, rect.min, roles::form_label(*theme::current()));
  region.lay.skip(kAfterCaption);
}

void form_label_with_addon(Region& region, std::string_view caption, std::string_view addon,
                           Color32 addon_color) {
  const Rect row = region.lay.allocate(Vec2{region.lay.available().x, kRowHeight});
  const LineText line = measure_line(region.ui, theme::styles::kMediumFamily, kCaptionSize, caption);
  paint_line(region.ui, line, {row.min.x, row.center().y - line.extent.y * 0.5f},
             roles::form_label(*theme::current()));
  const LineText small = measure_line(region.ui, theme::styles::kMediumFamily, 12.0f, addon);
  paint_line(region.ui, small, {row.max.x - small.extent.x, row.center().y - small.extent.y * 0.5f},
             addon_color);
  region.lay.skip(kAfterCaption);
}

LineEditResult text_input(Region& region, const TextEdit& edit) {
  const auto p = theme::current();
  return boxed(region, edit,
               {roles::input_bg(*p),
                roles::input_border(*p),
                roles::input_border_hover(*p),
                roles::input_border_focus(*p),
                roles::input_placeholder(*p),
                4.0f,
                {6.0f, 2.0f}},
               edit.family, edit.size);
}

LineEditResult text_input_large(Region& region, const TextEdit& edit) {
  const auto p = theme::current();
  return boxed(region, edit,
               {roles::large_input_bg(*p),
                roles::large_input_border(*p),
                roles::large_input_border_hover(*p),
                roles::large_input_border_focus(*p),
                roles::large_input_placeholder(*p),
                6.0f,
                {12.0f, 8.0f}},
               kProportionalFamily, kLargeTextSize);
}

Id name_buffer_slot(Salt salt) { return Id::of("name_field_buf").with(salt.word, salt.id); }
Id name_previous_slot(Salt salt) { return Id::of("name_field_prev").with(salt.word, salt.id); }

std::optional<std::string> name_field_input(Region& region, Salt salt, std::string_view current,
                                            float width) {
  auto& mem = region.ui.memory();
  const Id buf_id = name_buffer_slot(salt);
  const Id prev_id = name_previous_slot(salt);
  std::string buffer;
  if (const std::string* stored = mem.peek<std::string>(buf_id))
    buffer = *stored;
  else
    buffer.assign(current);
  const std::string* previous = mem.peek<std::string>(prev_id);
  // An outside change (an undo, an edit elsewhere) wins over typing.
  if (!previous || *previous != current) buffer.assign(current);

  const LineEditResult e =
      text_input_large(region, {buffer, buf_id.with("editor"), width, "medium", 12.0f, {}});
  std::optional<std::string> out;
  if (e.lost_focus) {
    const std::string_view trimmed = trim_white_space(buffer);
    if (trimmed.empty() || trimmed == current) {
      buffer.assign(current);
    } else {
      buffer.assign(trimmed);
      out = buffer;
    }
  }
  mem.insert(buf_id, std::move(buffer));
  std::string* prev = mem.get<std::string>(prev_id);
  if (prev)
    prev->assign(current);
  else
    mem.insert(prev_id, std::string(current));
  return out;
}

}  // namespace quorvexia::app::ui::form_field
