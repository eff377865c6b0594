#include "app/ui/components/panel.hpp"

#include <algorithm>

#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::panel {

void full_width_strip(Region& region, float height, const std::function<void(Region&)>& contents) {
  const Rect strip = region.lay.allocate(Vec2{region.lay.available().x, height});
  toolkit::Lay row = region.lay.child(strip, toolkit::Direction::LeftToRight, 0.0f);
  Region inner = region.with(row);
  contents(inner);
}

void panel_with_divider(Region& region, Color32 divider, float height,
                        const std::function<void(Region&)>& panel, const std::function<void(Region&)>& body) {
  const Rect rest = region.lay.remaining();
  const float top = std::max(rest.min.y, rest.max.y - height);
  const Rect panel_rect{{rest.min.x, top}, rest.max};
  toolkit::Paint(region.ui).line(panel_rect.min, {panel_rect.max.x, top}, 1.0f, divider);
  toolkit::Lay panel_lay = region.lay.child(panel_rect, toolkit::Direction::TopDown, 0.0f);
  Region panel_region = region.with(panel_lay);
  panel(panel_region);
  toolkit::Lay body_lay = region.lay.child({rest.min, {rest.max.x, top}}, toolkit::Direction::TopDown, 0.0f);
  Region body_region = region.with(body_lay);
  body(body_region);
  region.lay.allocate(rest.height());
}

}  // namespace quorvexia::app::ui::panel
