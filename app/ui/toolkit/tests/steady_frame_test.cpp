#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/layout/modal.hpp"
#include "app/ui/toolkit/layout/popup.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "app/ui/toolkit/text/layout.hpp"
#include "app/ui/toolkit/timing/animate.hpp"
#include "testing/alloc_counter.hpp"

namespace quorvexia::app::ui::toolkit {
namespace {

// Once warm, a frame of widgets, popups, a modal, animations and text
// layouts rebuilt in place allocates nothing in the toolkit.
TEST(UiSteadyFrame, AllocatesNothingOnceWarm) {
  UiHarness::Options options;
  options.record = false;  // the test recorder keeps copies of texts
  UiHarness h(options);
  std::vector<TextLayout> layouts(3);
  const std::string text = "Beam shapes follow the timeline's grid while the show clock runs on.";
  const std::function<void(Ui&)> frame = [&](Ui& ui) {
    Paint paint(ui);
    Lay row = Lay::row_rtl({{0, 0}, {600, 30}}, 4);
    for (int i = 0; i < 8; ++i) {
      const Rect r = row.allocate(60);
      const Response b =
          ui.interact(r, Id::of("steady_button", static_cast<std::uint64_t>(i)), Sense::click_and_drag());
      paint.fill_rect(r, Color32::gray(b.hovered ? 90 : 60), CornerRadii{4, 0, 4, 0});
      paint.text(r.min, nullptr, 14, Color32::gray(220), "Cue");
      const float fade =
          animate_bool(ui, Id::of("steady_fade", static_cast<std::uint64_t>(i)), b.hovered, 0.2);
      paint.shadow(r, 6, {0, 2}, Color32::from_unmultiplied(0, 0, 0, static_cast<std::uint8_t>(100 * fade)));
      if (i == 0) {
        PopupOptions o;
        o.sticky = true;
        if (Popup popup{ui, Id::of("steady_popup"), b, o}) {
          for (int k = 0; k < 3; ++k) popup.lay().allocate(18);
        }
      }
    }
    for (TextLayout& layout : layouts) {
      layout.build(*ui.fonts(), TextRun{UiHarness::kFamily, 14, 18, Color32::gray(200), text}, {180.0f, 2});
      layout.paint(paint, {20, 100});
    }
    ModalHost modal(ui, Id::of("steady_modal"), {{400, 300}, {700, 500}},
                    Color32::from_unmultiplied(0, 0, 0, 100));
    (void)ui.input().take_key(Key::Delete);
  };
  // The modal blocks the buttons below it, so the popup is opened directly.
  Popup::open(h.ui(), Id::of("steady_popup"));
  for (int i = 0; i < 20; ++i) {
    h.pointer_to({static_cast<float>(20 * i), 10});
    h.key(Key::Delete);
    h.step(frame);
  }
  ASSERT_TRUE(Popup::is_open(h.ui(), Id::of("steady_popup")));
  for (int i = 0; i < 20; ++i) {
    h.pointer_to({static_cast<float>(400 - 20 * i), 10});
    h.key(Key::Delete);
    const std::size_t before = heap::thread_allocations();
    h.step(frame);
    EXPECT_EQ(heap::thread_allocations() - before, 0u) << "frame " << i;
  }
}

}  // namespace
}  // namespace quorvexia::app::ui::toolkit
