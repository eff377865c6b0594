// The settings row: side by side or stacked by width, its heights, its
// control band, and the divider of every row but a group's first.
#include "app/ui/components/settings_row.hpp"
#include "kit_harness.hpp"

namespace {

using namespace kit_test;
namespace sr = ui::settings_row;

TEST(SettingsRowGeometry, SideBySideOrStacked) {
  struct Case {
    float available;
    bool help;
    bool stacked;
    float wrap;
    float min_height;
  } cases[] = {
      {600.0f, false, false, 344.0f, 48.0f},  {335.0f, false, true, 335.0f, 48.0f},
      {335.0f, true, true, 335.0f, 64.0f},    {336.0f, false, false, 80.0f, 48.0f},
      {335.99f, false, true, 335.99f, 48.0f}, {-20.0f, false, true, 0.0f, 48.0f},
  };
  for (const Case& c : cases) {
    const sr::Geometry g = sr::geometry(c.available, 240.0f, c.help, false);
    EXPECT_EQ(g.stacked, c.stacked) << c.available;
    EXPECT_FLOAT_EQ(g.wrap_width, c.wrap) << c.available;
    EXPECT_EQ(g.min_height, c.min_height) << c.available;
  }
  EXPECT_EQ(sr::geometry(600.0f, 240.0f, true, true).min_height, 48.0f) << "compact rows with help";
  // A three-line title grows the row by the margin around the centred block.
  EXPECT_EQ(sr::row_height(sr::geometry(600.0f, 240.0f, false, false), 54.0f, false), 78.0f);
  EXPECT_EQ(sr::row_height(sr::geometry(600.0f, 240.0f, false, false), 18.0f, false), 48.0f);
  EXPECT_EQ(sr::row_height(sr::geometry(300.0f, 240.0f, false, false), 18.0f, false), 12.0f + 18.0f + 48.0f);
}

TEST(SettingsRow, ControlBandFollowsTheLayout) {
  struct Case {
    float width;
    bool help;
    float band_height;
  } cases[] = {{600.0f, false, -1.0f}, {335.0f, false, 48.0f}, {335.0f, true, 64.0f}};
  for (const Case& c : cases) {
    KitHarness k;
    k.area = {{16, 10}, {16 + c.width, 700}};
    ui::SettingsRowResult result;
    tk::Rect control;
    k.settled_column([&](ui::Region& r) {
      ui::SettingsRow row("Scan rate");
      if (c.help) row.help("Points per second the DAC plays");
      result = row.show(r, [&](ui::Region& inner) { control = inner.lay.allocate(tk::Vec2{52, 20}); });
    });
    EXPECT_FLOAT_EQ(result.control_area.width(), 240.0f) << c.width;
    EXPECT_FLOAT_EQ(result.control_area.max.x, 16 + c.width);
    EXPECT_FLOAT_EQ(control.max.x, 16 + c.width) << "the control sits at the right edge";
    if (c.band_height > 0) {
      EXPECT_FLOAT_EQ(result.control_area.height(), c.band_height) << c.width;
      EXPECT_FLOAT_EQ(result.control_area.max.y, result.response.rect.max.y);
    } else {
      EXPECT_FLOAT_EQ(result.control_area.height(), result.response.rect.height());
    }
  }
}

TEST(SettingsRow, OnlyLaterRowsOfAGroupDrawADivider) {
  KitHarness k;
  k.area = {{16, 10}, {616, 700}};
  auto lines_at = [&](float y) {
    int n = 0;
    for (const auto& f : k.h.drawn().fills())
      if (f.rect.min.x <= 0.5f && f.rect.max.x >= 631.5f && std::abs(f.rect.center().y - y) < 1.0f) ++n;
    return n;
  };
  std::vector<float> tops;
  k.column([&](ui::Region& r) {
    ui::settings_row_stack().push_back(0);
    for (const char* label : {"Name", "Scan rate", "Hold"})
      tops.push_back(ui::SettingsRow(label).show(r, [](ui::Region&) {}).response.rect.min.y);
    ui::settings_row_stack().pop_back();
    tops.push_back(ui::SettingsRow("Outside").show(r, [](ui::Region&) {}).response.rect.min.y);
  });
  EXPECT_EQ(lines_at(tops[0]), 0);
  EXPECT_EQ(lines_at(tops[1]), 1);
  EXPECT_EQ(lines_at(tops[2]), 1);
  EXPECT_EQ(lines_at(tops[3]), 0) << "a row outside any group counts as first";
  EXPECT_TRUE(ui::settings_row_stack().empty());
}

}  // namespace
