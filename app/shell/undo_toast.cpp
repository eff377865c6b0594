// The action toast: its message and an optional action button, at the
// bottom of the window, fading out linearly over 400 ms after its display
// time.

#include <algorithm>

#include "app/shell/preview_app.hpp"
#include "app/shell/window/fonts.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"

namespace quorvexia::app {

namespace {
constexpr float kTextSize = 14.0f;
constexpr float kPadding = 10.0f;
constexpr float kBottomMargin = 24.0f;
constexpr float kButtonWidth = 110.0f;

std::string_view action_label(const std::variant<ActionToast::Undo, ActionToast::UseBeatGrid>& action) {
  if (std::holds_alternative<ActionToast::Undo>(action)) return "Undo";
  const auto source = std::get<ActionToast::UseBeatGrid>(action).source;
  return source == 1 || source == 2 ? "Use beat grid" : "Sync to song";
}
}  // namespace

void PreviewApp::draw_undo_toast(toolkit::Ui& ui) {
  if (!undo_toast) return;
  const toolkit::Duration age = now() - undo_toast->started;
  if (age >= undo_toast->duration + kToastFade) {
    undo_toast.reset();
    return;
  }
  ui.request_repaint();
  const float opacity =
      age <= undo_toast->duration
          ? 1.0f
          : 1.0f - static_cast<float>(toolkit::seconds(age - undo_toast->duration) / toolkit::seconds(kToastFade));
  const auto palette = ui::theme::current();
  ImFont* font = ui.fonts() ? ui.fonts()->font(fonts::kProportional, kTextSize) : nullptr;

  const toolkit::Rect screen = ui.display_rect();
  const float width = std::min(520.0f, screen.max.x - screen.min.x);
  const float height = kTextSize + 2 * kPadding;
  const toolkit::Vec2 origin{(screen.min.x + screen.max.x - width) / 2, screen.max.y - kBottomMargin - height};
  const toolkit::Rect rect = toolkit::Rect::from_size(origin, {width, height});
  ui.begin_area(toolkit::Id::of("undo_toast"), rect, toolkit::Layer::Foreground, false);
  toolkit::Paint paint(ui);
  paint.fill_rect(rect, palette->panel_bg.multiply_alpha(opacity), toolkit::CornerRadii::all(6));
  const toolkit::Color32 text = (undo_toast->emphasised ? palette->warning : palette->text).multiply_alpha(opacity);
  if (font) paint.text({rect.min.x + kPadding, rect.min.y + kPadding}, font, kTextSize, text, undo_toast->message);
  bool clicked = false;
  if (undo_toast->action) {
    const toolkit::Rect button{{rect.max.x - kButtonWidth - kPadding / 2, rect.min.y + 4},
                               {rect.max.x - kPadding / 2, rect.max.y - 4}};
    const auto response = ui.interact(button, toolkit::Id::of("undo_toast_action"), toolkit::Sense::click());
    paint.fill_rect(button, (response.hovered ? palette->widget_bg_hover : palette->widget_bg).multiply_alpha(opacity),
                    toolkit::CornerRadii::all(4));
    if (font) {
      paint.text({button.min.x + kPadding, rect.min.y + kPadding}, font, kTextSize, text,
                 action_label(*undo_toast->action));
    }
    clicked = response.clicked[0];
  }
  ui.end_area();
  if (!clicked) return;
  if (std::holds_alternative<ActionToast::Undo>(*undo_toast->action)) {
    pipeline->send(runtime::PipelineCommand::from(runtime::ClipCommand{runtime::ClipCommand::Undo{}}));
  }
  // The beat-grid suggestion's action comes with the timeline handlers.
  undo_toast.reset();
}

}  // namespace quorvexia::app
