// A harness with the kit's font families baked, the accessibility bridge on
// and helpers to run a column of widgets.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "app/ui/components/a11y.hpp"
#include "app/ui/components/testing_fonts.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace kit_test {

namespace tk = quorvexia::app::ui::toolkit;
namespace ui = quorvexia::app::ui;

struct KitHarness {
  tk::UiHarness h;
  tk::Rect area{{10, 10}, {410, 710}};

  KitHarness() {
    EXPECT_TRUE(ui::add_kit_test_fonts(h.fonts()));
    h.step([](tk::Ui& u) { ui::A11yTree::enable(u); });
  }
  // One frame with a top-down column over `area`.
  void column(const std::function<void(ui::Region&)>& frame, bool enabled = true, float spacing = 0.0f) {
    h.step([&](tk::Ui& u) {
      tk::Lay lay = tk::Lay::column(area, spacing);
      ui::Region region{u, lay, enabled};
      frame(region);
    });
  }
  // Two frames, so the sizes asked for in the first are baked in the second.
  void settled_column(const std::function<void(ui::Region&)>& frame, bool enabled = true) {
    column(frame, enabled);
    column(frame, enabled);
  }
  const tk::DrawRecorder::Fill* fill_at(tk::Rect rect) const {
    for (const auto& f : h.drawn().fills())
      if (f.rect == rect) return &f;
    return nullptr;
  }
};

}  // namespace kit_test
