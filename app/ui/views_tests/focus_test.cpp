// The focus arrangement: column offsets, columns dropped for want of room,
// and where the enlarged preview goes.
#include <gtest/gtest.h>

#include "app/ui/floating_sidebar/focus.hpp"

namespace {

namespace tk = quorvexia::app::ui::toolkit;
namespace focus = quorvexia::app::ui::floating_sidebar::focus;
using quorvexia::app::ui::floating_sidebar::FocusColumn;
using quorvexia::app::ui::floating_sidebar::FocusCompanion;
using quorvexia::app::ui::floating_sidebar::FocusCompanions;
using K = FocusCompanion;

TEST(FocusArrangement, ColumnOffsets) {
  struct Case {
    std::vector<K> kinds;
    std::vector<float> offsets;
    float total;
  };
  const Case cases[] = {
      {{K::ClipOptions, K::Modulators, K::Layers}, {0, 360, 732}, 1104},
      {{K::Layers}, {0}, 372},
      {{}, {}, 0},
      {{K::Modulators, K::ClipOptions}, {0, 360}, 732},
      {{K::ClipOptions, K::Layers}, {0, 372}, 744},
      {{K::ClipOptions, K::ClipOptions, K::Layers, K::Modulators}, {0, 360, 732, 1104}, 1476},
  };
  for (const auto& c : cases) {
    const auto r = focus::column_offsets(c.kinds);
    EXPECT_EQ(r.offsets, c.offsets);
    EXPECT_FLOAT_EQ(r.total, c.total);
  }
}

TEST(FocusArrangement, DropsColumnsFromTheLeftUntilThePreviewFits) {
  const FocusCompanions all{true, true, true, true};
  struct Case {
    tk::Rect area;
    FocusCompanions companions;
    bool node_graph, drawing;
    std::vector<FocusColumn> columns;
    std::vector<K> no_room;
    tk::Vec2 corner;
    float side;
  };
  const Case cases[] = {
      {{{0, 0}, {1920, 1000}}, all, false, false,
       {{K::ClipOptions, {{8, 8}, {368, 992}}}, {K::Modulators, {{368, 8}, {728, 992}}},
        {K::Layers, {{740, 8}, {1100, 992}}}},
       {}, {1112, 8}, 800},
      {{{0, 0}, {1200, 900}}, all, false, false,
       {{K::Modulators, {{8, 8}, {368, 892}}}, {K::Layers, {{380, 8}, {740, 892}}}},
       {K::ClipOptions}, {752, 8}, 440},
      // A drawing layer takes the tool strip's height from the preview.
      {{{0, 0}, {1920, 400}}, all, false, true,
       {{K::ClipOptions, {{234, 8}, {594, 392}}}, {K::Modulators, {{594, 8}, {954, 392}}},
        {K::Layers, {{966, 8}, {1326, 392}}}},
       {}, {1338, 8}, 348},
      // A node-graph layer: only the layers column can stay.
      {{{0, 0}, {1920, 1000}}, all, true, false, {{K::Layers, {{282, 8}, {642, 992}}}}, {}, {654, 8}, 984},
      // Too small for anything: every column goes, the preview is centred alone.
      {{{0, 0}, {300, 200}}, all, false, false, {}, {K::ClipOptions, K::Modulators, K::Layers}, {8 + (284.0f - 184) / 2, 8},
       184},
      {{{0, 0}, {1920, 1000}}, FocusCompanions{false, false, false, true}, false, false, {}, {}, {8 + (1904.0f - 984) / 2, 8},
       984},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const auto layout = focus::arrange(c.area, c.companions, c.node_graph, c.drawing);
    EXPECT_EQ(layout.columns, c.columns) << "case " << i;
    EXPECT_EQ(layout.no_room, c.no_room) << "case " << i;
    EXPECT_FLOAT_EQ(layout.preview_corner.x, c.corner.x) << "case " << i;
    EXPECT_FLOAT_EQ(layout.preview_corner.y, c.corner.y) << "case " << i;
    EXPECT_FLOAT_EQ(layout.preview_side, c.side) << "case " << i;
  }
}

}  // namespace
