#include "app/ui/components/switch.hpp"

#include <cmath>

#include "app/ui/components/a11y.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/components/tween.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/timing/animate.hpp"

namespace quorvexia::app::ui {

namespace {

constexpr float kKnobRest = 16.0f;
constexpr float kKnobGrowth = 4.0f;
constexpr float kInset = 2.0f;
constexpr double kPressSeconds = 0.08;
constexpr Color32 kKnobShadow{0, 0, 0, 38};

Color32 blend(Color32 a, Color32 b, float t) {
  auto mix = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

}  // namespace

Rect switch_knob_rect(Rect track, float t, float p) {
  const float r = (kKnobRest + kKnobGrowth * p) * 0.5f;
  const float from = track.min.x + kInset + r;
  const float to = track.max.x - kInset - r;
  const float cx = from + t * (to - from);
  const float cy = track.center().y;
  return {{cx - r, cy - kKnobRest * 0.5f}, {cx + r, cy + kKnobRest * 0.5f}};
}

Response switch_labeled(Region& region, bool& on, std::string_view label) {
  toolkit::Ui& ui = region.ui;
  const Rect rect = region.lay.allocate(kSwitchSize);
  Response r = sense_widget(region, rect, place_id("switch", rect.min));
  if (r.clicked_primary()) {
    on = !on;
    r.mark_changed();
  }
  report_widget(ui, r, A11yRole::Switch, region.enabled, label, on);

  const auto palette = theme::current();
  const float t = tween::animate_tween(ui, r.id, on ? 1.0f : 0.0f);
  const float p = toolkit::animate_bool(ui, r.id.with("switch.press"), r.pressed, kPressSeconds);
  const Rect clip = ui.clip();
  if (rect.max.x <= clip.min.x || rect.min.x >= clip.max.x || rect.max.y <= clip.min.y ||
      rect.min.y >= clip.max.y)
    return r;

  toolkit::Paint paint(ui);
  const auto pill = toolkit::CornerRadii::all(10.0f);
  paint.fill_rect(rect, blend(roles::switch_track_off(*palette), roles::switch_track_on(*palette), t), pill);
  if (r.has_focus)
    paint.stroke_rect(Rect{rect.min - Vec2{2, 2}, rect.max + Vec2{2, 2}}, 1.0f, roles::text_primary(*palette),
                      pill, toolkit::StrokeAlign::Outside);
  const Rect knob = switch_knob_rect(rect, t, p);
  paint.shadow(knob, 3.0f, {0.0f, 2.0f}, kKnobShadow);
  paint.fill_rect(knob, roles::switch_knob(*palette), toolkit::CornerRadii::all(8.0f));
  return r;
}

Response toggle_switch(Region& region, bool& on) { return switch_labeled(region, on, kSwitchDefaultName); }

}  // namespace quorvexia::app::ui
