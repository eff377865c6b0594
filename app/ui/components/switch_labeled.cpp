#include "app/ui/components/switch_labeled.hpp"

#include "app/ui/components/a11y.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui {

Response switch_labeled(Region& region, bool& on, std::string_view label) {
  const Rect rect = region.lay.allocate(kSwitchSize);
  Response r = sense_widget(region, rect, place_id("switch", rect.min));
  if (r.clicked_primary()) {
    on = !on;
    r.mark_changed();
  }
  report_widget(region.ui, r, A11yRole::Switch, region.enabled, label, on);
  const auto palette = theme::current();
  toolkit::Paint paint(region.ui);
  const float radius = rect.height() * 0.5f;
  paint.fill_rect(rect, on ? palette->switch_on : roles::button_bg(*palette),
                  toolkit::CornerRadii::all(radius));
  const float knob_x = on ? rect.max.x - radius : rect.min.x + radius;
  paint.fill_circle({knob_x, rect.center().y}, radius - 3.0f, palette->switch_knob);
  return r;
}

}  // namespace quorvexia::app::ui
