// The OSC address label wraps at the character that reaches the width.
#include <gtest/gtest.h>

#include "app/ui/components/testing_fonts.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/osc_learn/address_label.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace {

namespace tk = quorvexia::app::ui::toolkit;
namespace ol = quorvexia::app::ui::osc_learn;
namespace ui = quorvexia::app::ui;

TEST(OscAddressLabel, WrapsInsideSegmentsAndNeverCuts) {
  tk::UiHarness h;
  ASSERT_TRUE(ui::add_kit_test_fonts(h.fonts()));
  const std::string_view family = ui::theme::styles::kMediumFamily;
  const std::string_view address = "/layer/opacity/selected/clip";
  h.step([&](tk::Ui&) { h.fonts().want(family, ol::kAddressSize); });
  h.step([&](tk::Ui&) {
    const float one = tk::TextLayout::measure(h.fonts(), family, ol::kAddressSize, ol::kAddressSize, "/layer/opa").x;
    const auto rows = ol::wrap_anywhere(h.fonts(), family, ol::kAddressSize, address, one + 0.01f);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], "/layer/opa");
    std::string joined;
    for (auto r : rows) {
      joined += r;
      EXPECT_LE(tk::TextLayout::measure(h.fonts(), family, ol::kAddressSize, ol::kAddressSize, r).x, one + 0.01f);
    }
    EXPECT_EQ(joined, address);
    // No width: one character per row, still laid out.
    EXPECT_EQ(ol::wrap_anywhere(h.fonts(), family, ol::kAddressSize, "/ab", 0.0f),
              (std::vector<std::string_view>{"/", "a", "b"}));
    EXPECT_TRUE(ol::wrap_anywhere(h.fonts(), family, ol::kAddressSize, "", 100.0f).empty());
  });
  // As a label: every row drawn, top to bottom.
  h.step([&](tk::Ui& u) {
    tk::Lay lay = tk::Lay::column({{0, 0}, {60, 400}}, 0.0f);
    ui::Region region{u, lay, true};
    ol::wrapped_address_label(region, address);
  });
  std::string drawn;
  float last_y = -1.0f;
  for (const auto& t : h.drawn().texts()) {
    drawn += t.text;
    EXPECT_GT(t.position.y, last_y);
    last_y = t.position.y;
  }
  EXPECT_EQ(drawn, address);
}

}  // namespace
