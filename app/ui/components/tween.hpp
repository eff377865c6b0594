// A number eased toward its target over a tenth of a second (exponential
// ease-out), kept per id in widget memory. A new record starts finished at
// its target; target changes below 0.001 are ignored; a change mid-run
// restarts from the value shown. Asks for frames only while moving.
#pragma once

#include <limits>

#include "app/ui/toolkit/core/id.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui::tween {

inline constexpr float kDuration = 0.1f;
inline constexpr float kChangeThreshold = 0.001f;
inline constexpr float kEaseExponent = -10.0f;
// No call advances an animation by more than this.
inline constexpr double kStepCap = 0.1;

struct TweenState {
  double last_time = 0.0;
  float value = 0.0f;
  float target = 0.0f;
  float from = 0.0f;
  float elapsed = std::numeric_limits<float>::infinity();
};

// The current value on the way to `target`.
float animate_tween(toolkit::Ui& ui, toolkit::Id id, float target);
// The same toward 1 for yes and 0 for no.
float animate_tween_bool(toolkit::Ui& ui, toolkit::Id id, bool on);

// The step cap of a frame: its stable time step, at most kStepCap.
double step_cap(const toolkit::Ui& ui);
// The frame's input time in seconds.
double input_seconds(const toolkit::Ui& ui);

}  // namespace quorvexia::app::ui::tween
