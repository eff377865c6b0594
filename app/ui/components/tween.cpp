#include "app/ui/components/tween.hpp"

#include <algorithm>
#include <cmath>

#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app::ui::tween {

double step_cap(const toolkit::Ui& ui) { return std::min(ui.dt(), kStepCap); }

double input_seconds(const toolkit::Ui& ui) { return toolkit::seconds(ui.now().time_since_epoch()); }

namespace {
// The input clock ticks in whole nanoseconds, so six frames of a 60 Hz clock
// add up to a hair under 0.1 s; a run counts as finished within this much.
constexpr float kTickSlack = 1e-6f;
bool finished(float elapsed) { return elapsed >= kDuration - kTickSlack; }
}  // namespace

float animate_tween(toolkit::Ui& ui, toolkit::Id id, float target) {
  const double now = input_seconds(ui);
  TweenState* s = ui.memory().get<TweenState>(id);
  if (!s) s = &ui.memory().insert(id, TweenState{now, target, target, target});
  const float delta = static_cast<float>(now - s->last_time);
  s->last_time = now;
  if (std::abs(target - s->target) > kChangeThreshold) {
    s->target = target;
    s->from = s->value;
    s->elapsed = 0.0f;
  } else if (finished(s->elapsed)) {
    s->value = s->target;
    return s->value;
  }
  s->elapsed += std::clamp(delta, 0.0f, static_cast<float>(step_cap(ui)));
  const float t = std::min(s->elapsed / kDuration, 1.0f);
  const float eased = finished(s->elapsed) ? 1.0f : 1.0f - std::exp2(kEaseExponent * t);
  s->value = s->from + (s->target - s->from) * eased;
  if (!finished(s->elapsed)) ui.request_repaint();
  return s->value;
}

float animate_tween_bool(toolkit::Ui& ui, toolkit::Id id, bool on) {
  return animate_tween(ui, id, on ? 1.0f : 0.0f);
}

}  // namespace quorvexia::app::ui::tween
