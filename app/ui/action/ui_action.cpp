#include "app/ui/action/ui_action.hpp"

#include "engine/clip/edit/edit_error.hpp"
#include "engine/util/log.hpp"
#include "telemetry/analytics.hpp"

namespace quorvexia::app::ui {

UiAction::UiAction(const UiAction&) = default;
UiAction::UiAction(UiAction&&) noexcept = default;
UiAction& UiAction::operator=(const UiAction&) = default;
UiAction& UiAction::operator=(UiAction&&) noexcept = default;
UiAction::~UiAction() = default;

namespace action {

namespace {

namespace clip = engine::clip;

const engine::log::Logger& action_log() {
  static const auto& l = engine::log::get("quorvexia::ui::action");
  return l;
}

}  // namespace

bool apply_working_edit(clip::Clip& working, const clip::ClipEdit& edit) {
  const auto applied = clip::apply_clip_edit(working, edit);
  if (!applied) {
    action_log().warn("editor clip edit rejected: {}", applied.error().message());
    return false;
  }
  if (const auto* macro = std::get_if<clip::ClipEdit::Macro>(&edit.edit);
      macro && std::holds_alternative<clip::MacroEdit::Assign>(macro->op.op)) {
    telemetry::analytics::capture("macro_assigned", {{"link_index", std::to_string(macro->link_index)}});
  }
  return true;
}

std::vector<clip::ClipEdit> take_clip_edits(std::vector<UiAction>& actions, clip::Clip& working) {
  std::vector<clip::ClipEdit> applied;
  // One pass in order, moving the actions that stay down over the taken ones.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    UiAction& a = actions[i];
    if (auto* e = std::get_if<UiAction::ClipEdit>(&a.value)) {
      if (apply_working_edit(working, e->edit)) applied.push_back(std::move(e->edit));
    } else if (auto* m = std::get_if<UiAction::MacroEdit>(&a.value)) {
      clip::ClipEdit edit = clip::ClipEdit::Macro{static_cast<std::size_t>(m->link_index), std::move(m->edit)};
      if (apply_working_edit(working, edit)) applied.push_back(std::move(edit));
    } else {
      if (kept != i) actions[kept] = std::move(a);
      ++kept;
    }
  }
  actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(kept), actions.end());
  return applied;
}

}  // namespace action

}  // namespace quorvexia::app::ui
