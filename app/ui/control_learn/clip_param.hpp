// The learn overlay of a clip parameter control, reporting through the
// clip editor's action list.
#pragma once

#include <vector>

#include "app/ui/action/ui_action.hpp"
#include "app/ui/control_learn/overlay.hpp"

namespace quorvexia::app::ui::control_learn {

// The overlay for the selected clip's parameter `param` of `owner`; a
// resulting action is appended as UiAction::ControlLearn.
void draw_clip_param_learn_overlay(toolkit::Ui& ui, Rect rect, engine::clip::ParameterOwner owner,
                                   engine::clip::ParameterType param, const LearnOverlayContext& context,
                                   std::vector<UiAction>& actions);

}  // namespace quorvexia::app::ui::control_learn
