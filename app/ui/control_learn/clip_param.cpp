#include "app/ui/control_learn/clip_param.hpp"

namespace quorvexia::app::ui::control_learn {

void draw_clip_param_learn_overlay(toolkit::Ui& ui, Rect rect, engine::clip::ParameterOwner owner,
                                   engine::clip::ParameterType param, const LearnOverlayContext& context,
                                   std::vector<UiAction>& actions) {
  const ControlTarget target = runtime::target::SelectedClip{engine::clip::ModulationTarget{owner, param}};
  if (auto action = draw_control_learn_overlay(ui, rect, target, context, false))
    actions.emplace_back(UiAction::ControlLearn{std::move(*action)});
}

}  // namespace quorvexia::app::ui::control_learn
