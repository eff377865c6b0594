#include "app/ui/components/inline_rename.hpp"

#include <algorithm>

#include "app/ui/components/line_edit.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::inline_rename {

namespace {
constexpr Color32 kFieldFill{32, 32, 32, 32};
constexpr float kHeight = 20.0f;
constexpr float kTextSize = 14.0f;
}  // namespace

float field_width_for(float text_width) { return std::min(280.0f, std::max(120.0f, text_width + 32.0f)); }

float rename_field_width(toolkit::Ui& ui, std::string_view name, std::string_view family, float size) {
  return field_width_for(measure_line(ui, family, size, name).extent.x);
}

Id frames_slot(Id field) { return Id::of("inline_rename_frames").with("field", field.value); }

InlineRenameOutcome inline_rename(Region& region, std::string& buffer, float width) {
  toolkit::Ui& ui = region.ui;
  auto& mem = ui.memory();
  const auto palette = theme::current();
  const Rect rect = region.lay.allocate(Vec2{width, kHeight});
  const Id id = place_id("inline_rename", rect.min);
  toolkit::Paint(ui).fill_rect(rect, kFieldFill, toolkit::CornerRadii::all(2.0f));
  const Rect inner{rect.min + Vec2{4.0f, 0.0f}, rect.max - Vec2{4.0f, 0.0f}};
  const LineEditResult e = line_edit(
      ui, inner, id, buffer, {theme::styles::kMediumFamily, kTextSize, roles::text_primary(*palette)});
  const bool focused = ui.focused() == id;

  const std::uint8_t* frames = mem.peek<std::uint8_t>(frames_slot(id));
  const std::uint8_t n = frames ? *frames : 0;
  if (e.gained_focus || (focused && n < 2)) line_edit_select_all(ui, id, buffer.size());
  if (focused)
    mem.insert(frames_slot(id), static_cast<std::uint8_t>(n == 255 ? 255 : n + 1));
  else
    mem.remove<std::uint8_t>(frames_slot(id));

  // Cancel before commit: Escape also ends focus.
  if (e.escape) return {InlineRenameOutcome::Cancelled{}};
  if (e.lost_focus || e.enter) return {InlineRenameOutcome::Committed{std::string(trim_white_space(buffer))}};
  if (!focused) ui.request_focus(id);
  return {InlineRenameOutcome::Editing{}};
}

}  // namespace quorvexia::app::ui::inline_rename
