#include "app/ui/toolkit/timing/animate.hpp"

#include <algorithm>
#include <cmath>

#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app::ui::toolkit {

namespace {
// Closer than this to the end, an animation has arrived: steps of a frame's
// time over a duration rarely sum to exactly 1.
constexpr double kArrived = 1e-4;

struct BoolAnimation {
  double linear = 0.0;
};
struct ValueAnimation {
  float from = 0.0f;
  float to = 0.0f;
  double t = 1.0;
};

double step_towards(double at, double target, double step) {
  const double next = at < target ? std::min(target, at + step) : std::max(target, at - step);
  return std::abs(target - next) < kArrived ? target : next;
}
}  // namespace

float ease_in_out(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float animate_bool(Ui& ui, Id id, bool value, double duration) {
  const double target = value ? 1.0 : 0.0;
  BoolAnimation* a = ui.memory().get<BoolAnimation>(id);
  if (!a) a = &ui.memory().insert(id, BoolAnimation{target});
  const double step = duration > 0.0 ? ui.dt() / duration : 1.0;
  a->linear = step_towards(a->linear, target, step);
  if (a->linear != target) ui.request_repaint();
  return ease_in_out(static_cast<float>(a->linear));
}

float animate_value(Ui& ui, Id id, float target, double duration) {
  ValueAnimation* a = ui.memory().get<ValueAnimation>(id);
  if (!a) a = &ui.memory().insert(id, ValueAnimation{target, target, 1.0});
  if (target != a->to) {
    const float shown = a->from + (a->to - a->from) * ease_in_out(static_cast<float>(a->t));
    *a = ValueAnimation{shown, target, 0.0};
  }
  const double step = duration > 0.0 ? ui.dt() / duration : 1.0;
  a->t = step_towards(a->t, 1.0, step);
  if (a->t != 1.0) ui.request_repaint();
  return a->from + (a->to - a->from) * ease_in_out(static_cast<float>(a->t));
}

}  // namespace quorvexia::app::ui::toolkit
