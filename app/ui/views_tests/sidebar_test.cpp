// The floating sidebar's arithmetic: the docked preview and the panel stack,
// the focus transition, the resize handle, the rate readout and the clip
// actions it builds.
#include <gtest/gtest.h>

#include "app/ui/floating_sidebar/sidebar.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "clip_edit_fixtures.hpp"

namespace {

namespace tk = quorvexia::app::ui::toolkit;
namespace fs = quorvexia::app::ui::floating_sidebar;
namespace ui = quorvexia::app::ui;
using fs::FocusCompanion;
using namespace clip_edit_fixtures;

TEST(FloatingSidebar, PanelStackAndDockedPreview) {
  const tk::Rect area{{0, 0}, {1400, 900}};
  EXPECT_EQ(fs::docked_stack_corner(area), (tk::Vec2{1032, 8}));
  struct Case {
    bool drawing, open;
    float preferred;
    float chrome, t0, max_side, side, top, board_bottom;
  };
  const Case cases[] = {
      {false, false, 360, 42, 266, 626, 360, 532, 520},
      {true, false, 360, 42, 266, 590, 360, 496, 484},
      {false, false, 150, 42, 266, 626, 200, 692, 680},
      {false, false, 900, 42, 266, 626, 626, 266, 254},
      // The open board adds a row, its gap and the item spacing.
      {false, true, 360, 71, 295, 597, 360, 532, 520},
  };
  for (const auto& c : cases) {
    const auto s = fs::stack_layout(area, 212, c.drawing, c.open, c.preferred);
    EXPECT_FLOAT_EQ(s.chrome, c.chrome);
    EXPECT_FLOAT_EQ(s.earliest_preview_top, c.t0);
    EXPECT_FLOAT_EQ(s.preview.max_side, c.max_side);
    EXPECT_FLOAT_EQ(s.preview.side, c.side) << c.preferred;
    EXPECT_FLOAT_EQ(s.preview.top, c.top) << c.preferred;
    EXPECT_FLOAT_EQ(s.board_top, 212);
    EXPECT_FLOAT_EQ(s.board_bottom, c.board_bottom);
  }
  // Almost no height: the side stays 200, the pane overflows and the board has no room.
  const auto tight = fs::stack_layout(tk::Rect{{0, 0}, {1400, 300}}, 212, false, false, 360);
  EXPECT_FLOAT_EQ(tight.preview.side, 200);
  EXPECT_FLOAT_EQ(tight.board_bottom, 212);
  const auto docked = fs::docked_preview(area, false, 360);
  EXPECT_FLOAT_EQ(docked.max_side, 884);
  EXPECT_FLOAT_EQ(docked.top, 532);
}

TEST(FloatingSidebar, PreferredSideIsStoredPersistedAndDefaultsTo360) {
  tk::UiHarness h;
  h.step([](tk::Ui& u) {
    EXPECT_FLOAT_EQ(fs::preferred_preview_side(u), 360);
    fs::set_preferred_preview_side(u, 420);
    EXPECT_FLOAT_EQ(fs::preferred_preview_side(u), 420);
    EXPECT_NE(u.memory().persisted_json().find("420"), std::string::npos) << u.memory().persisted_json();
  });
}

TEST(FloatingSidebar, FocusTransitionResizeAndDisplay) {
  const auto half = fs::pane_square({{1032, 532}, 360}, {{300, 8}, 700}, 0.5f);
  EXPECT_FLOAT_EQ(half.corner.x, 666);
  EXPECT_FLOAT_EQ(half.corner.y, 270);
  EXPECT_FLOAT_EQ(half.side, 530);

  const tk::Rect preview{{1032, 532}, {1392, 892}};
  struct Case {
    tk::Vec2 pointer;
    float limit, side;
  };
  const Case cases[] = {
      {{1292, 792}, 626, 200}, {{892, 592}, 626, 400}, {{0, 0}, 626, 626}, {{0, 0}, 100, 200},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(fs::resize_side(preview, c.pointer, c.limit), c.side);

  quorvexia::engine::config_file::PreviewPrefs prefs;
  prefs.afterglow = 0.0f;
  prefs.glow = 0.25f;
  auto d = fs::preview_display(prefs, false);
  EXPECT_FLOAT_EQ(d.persistence, 0);
  EXPECT_FLOAT_EQ(d.glow, 0.5f);
  EXPECT_FALSE(d.afterglow_pass);
  prefs.afterglow = 2.0f;
  prefs.afterglow_blur = 1.5f;
  d = fs::preview_display(prefs, false);
  EXPECT_FLOAT_EQ(d.persistence, 1);
  EXPECT_FLOAT_EQ(d.blur, 1);
  EXPECT_TRUE(d.afterglow_pass);
  d = fs::preview_display(prefs, true);
  EXPECT_FLOAT_EQ(d.blur, 0);
}

TEST(FloatingSidebar, PreviewRateIsMeasuredFromTheFramesDrawn) {
  using ms = std::chrono::milliseconds;
  struct Case {
    const char* name;
    std::vector<int> frames_at_ms;
    int asked_at_ms;
    std::optional<float> rate;
  };
  auto every = [](int step, int until) {
    std::vector<int> v;
    for (int t = 0; t <= until; t += step) v.push_back(t);
    return v;
  };
  std::vector<int> with_gap = every(20, 1000);
  for (int t = 2100; t <= 2500; t += 20) with_gap.push_back(t);
  const std::vector<Case> cases{
      {"no frame", {}, 0, std::nullopt},
      {"before a full second", every(20, 980), 980, std::nullopt},
      {"fifty frames in a second", every(20, 1000), 1000, 50.0f},
      {"ten frames in a second", every(100, 1000), 1010, 10.0f},
      {"a second without frames loses it", every(20, 1000), 2001, std::nullopt},
      {"a gap starts the count again", with_gap, 2500, std::nullopt},
  };
  for (const auto& c : cases) {
    fs::PreviewRateMeter m;
    const tk::TimePoint t0{};
    for (int t : c.frames_at_ms) m.frame(t0 + ms(t));
    const auto got = m.measured(t0 + ms(c.asked_at_ms));
    ASSERT_EQ(got.has_value(), c.rate.has_value()) << c.name;
    if (got) {
      EXPECT_NEAR(*got, *c.rate, 0.01f) << c.name;
    }
  }
}

TEST(FloatingSidebar, RateReadoutThrottlesAndMarksLowRates) {
  const tk::Color32 red = tk::Color32::opaque(255, 0, 0);
  const tk::Color32 dim{102, 102, 102, 102};
  fs::FpsMonitor m;
  const tk::TimePoint t0{};
  auto texts = fs::readout_texts(m, red);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "-- points");
  EXPECT_EQ(texts[1].text, " | ");
  EXPECT_EQ(texts[2].text, "-- FPS");
  m.points = 1200;
  m.update(59.6f, t0);
  texts = fs::readout_texts(m, red);
  EXPECT_EQ(texts[0].text, "1200 points");
  EXPECT_EQ(texts[2].text, "60 FPS");
  EXPECT_EQ(texts[2].color, dim);
  // Replaced at most twice per second.
  m.update(9.4f, t0 + std::chrono::nanoseconds(499'999'999));
  EXPECT_EQ(fs::readout_texts(m, red)[2].text, "60 FPS");
  m.update(9.4f, t0 + std::chrono::milliseconds(500));
  texts = fs::readout_texts(m, red);
  EXPECT_EQ(texts[2].text, "9 FPS");
  EXPECT_EQ(texts[2].color, red);
  // Losing the measurement shows "-- FPS" at once; the next one shows at once.
  m.update(std::nullopt, t0 + std::chrono::milliseconds(600));
  texts = fs::readout_texts(m, red);
  EXPECT_EQ(texts[2].text, "-- FPS");
  EXPECT_EQ(texts[2].color, dim);
  m.update(30.0f, t0 + std::chrono::milliseconds(610));
  EXPECT_EQ(fs::readout_texts(m, red)[2].text, "30 FPS");
}

TEST(FloatingSidebar, ClipActionsAndCompanionEntries) {
  const auto single = clip_of({simple_layer(1, quorvexia::engine::clip::InputMode::Shape)});
  EXPECT_FALSE(fs::delete_layer_action(single, 1));
  const auto two = clip_of({simple_layer(1, quorvexia::engine::clip::InputMode::Shape), mask_layer(2, {})});
  const auto del = fs::delete_layer_action(two, 2);
  ASSERT_TRUE(del);
  EXPECT_EQ(std::get<ui::ClipAction::DeleteLayer>(del->value).layer_id, 2u);
  EXPECT_FALSE(fs::delete_layer_action(two, 9));
  std::vector<ui::ClipAction> actions;
  fs::commit_clip(two, actions);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(std::get<ui::ClipAction::ReplaceClip>(actions[0].value).clip.layers.size(), 2u);

  const auto entries = fs::companion_entries(fs::FocusCompanions{true, true, false, true}, {FocusCompanion::ClipOptions});
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(fs::menu_label(entries[0].companion), "Macros & Layers");
  EXPECT_EQ(fs::menu_label(entries[3].companion), "Output Groups");
  EXPECT_TRUE(entries[1].checked);
  EXPECT_TRUE(entries[1].no_room);
  EXPECT_FALSE(entries[2].checked);
  EXPECT_FALSE(entries[3].no_room);
}

}  // namespace
