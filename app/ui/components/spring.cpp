#include "app/ui/components/spring.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/ui/components/tween.hpp"
#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app::ui {

bool Spring::settle(float target, float threshold) {
  if (std::abs(position - target) < threshold && std::abs(velocity) < threshold) {
    position = target;
    velocity = 0.0f;
    return true;
  }
  return false;
}

bool Spring::step(float target, float h, const SpringConfig& config, float threshold) {
  if (settle(target, threshold)) return true;
  const float acceleration = -config.stiffness * (position - target) - config.damping * velocity;
  velocity += acceleration * h;
  position += velocity * h;  // the new velocity moves the position
  return false;
}

namespace spring {

float animate_bool_spring(toolkit::Ui& ui, toolkit::Id id, bool on, const SpringConfig& config) {
  const float target = on ? 1.0f : 0.0f;
  const double now = tween::input_seconds(ui);
  SpringState* s = ui.memory().get<SpringState>(id);
  if (!s) s = &ui.memory().insert(id, SpringState{{target, 0.0f}, now});
  const double previous = std::exchange(s->last_time, now);
  bool settled = s->spring.settle(target, kStandardThreshold);
  if (!settled) {
    float remaining = static_cast<float>(std::clamp(now - previous, 0.0, tween::step_cap(ui)));
    while (remaining > 0.0f) {
      const float h = std::min(remaining, kSubStep);
      const float acceleration =
          -config.stiffness * (s->spring.position - target) - config.damping * s->spring.velocity;
      s->spring.velocity += acceleration * h;
      s->spring.position += s->spring.velocity * h;
      remaining -= h;
      if (remaining > 0.0f && s->spring.settle(target, kStandardThreshold)) {
        settled = true;
        break;
      }
    }
  }
  if (!settled) ui.request_repaint();
  return std::clamp(s->spring.position, 0.0f, 1.0f);
}

}  // namespace spring

}  // namespace quorvexia::app::ui
