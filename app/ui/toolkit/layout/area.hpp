// A free area on a layer for the length of a scope: tooltips and drag
// overlays on the foreground layer, panels floating over the base.
#pragma once

#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app::ui::toolkit {

class AreaScope {
 public:
  AreaScope(Ui& ui, Id id, Rect rect, Layer layer = Layer::Foreground) : ui_(ui) {
    ui.begin_area(id, rect, layer);
  }
  ~AreaScope() { ui_.end_area(); }
  AreaScope(const AreaScope&) = delete;
  AreaScope& operator=(const AreaScope&) = delete;

 private:
  Ui& ui_;
};

}  // namespace quorvexia::app::ui::toolkit
