// Shut-down: the closing summary, and what is saved although no frame came
// after the change.

#include <gtest/gtest.h>

#include "shell_fixture.hpp"

namespace quorvexia::app::test {
namespace {

engine::clip::Clip clip_with_layers(std::uint64_t id, int layers) {
  engine::clip::Clip c;
  c.id = id;
  c.layers = engine::clip::LayerList(std::vector<engine::clip::Layer>(static_cast<std::size_t>(layers)));
  return c;
}

engine::laser::Laser laser_on(std::uint32_t id, std::optional<std::string> dac) {
  engine::laser::Laser l;
  l.id = id;
  l.dac = std::move(dac);
  return l;
}

TEST(ShellShutdown, TheClosingSummaryCountsClipsLayersLasersAndDacs) {
  auto s = runtime::PipelineState::make_default();
  s.clips = std::make_shared<const std::vector<engine::clip::Clip>>(
      std::vector<engine::clip::Clip>{clip_with_layers(1, 2), clip_with_layers(2, 1), clip_with_layers(3, 4)});
  s.lasers = std::make_shared<const std::vector<engine::laser::Laser>>(std::vector<engine::laser::Laser>{
      laser_on(1, "idn:10.0.0.5"), laser_on(2, "idn:10.0.0.5"), laser_on(3, std::nullopt)});
  const ClosingSummary summary = closing_summary(s, 12);
  EXPECT_EQ(summary.uptime_secs, 12u);
  EXPECT_EQ(summary.clip_count, 3u);
  EXPECT_EQ(summary.layer_count, 7u);
  EXPECT_EQ(summary.laser_count, 3u);
  EXPECT_EQ(summary.dac_count, 1u);
  EXPECT_EQ(summary.output_group_count, 0u);
}

TEST(ShellShutdown, PreferencesChangedInTheLastFrameAndAnOpenDetachedWindowAreWritten) {
  ShellFixture f;
  f.launch();
  f.frame();
  f.app->prefs->set_show_clip_deck(false);
  f.app->toggle_detached_panel(kOutputGroupsPanel);
  f.app->toggle_detached_panel(kBeamViewPanel);
  auto& beam = f.app->detached.state_mut("beam_view");
  beam.position = {{120.0f, 90.0f}};
  beam.size = {{810.0f, 620.0f}};
  f.app->toggle_detached_panel(kOutputGroupsPanel);  // re-attached: stored closed
  f.app.reset();

  const AllConfigsLoadResult read = AllConfigs::load_from(f.config_dir);
  ASSERT_TRUE(read.errors.empty());
  const AppPrefs& prefs = read.configs.prefs.value;
  EXPECT_FALSE(prefs.show_clip_deck);
  ASSERT_TRUE(prefs.detached_windows.contains("beam_view"));
  const auto& stored = prefs.detached_windows.at("beam_view");
  EXPECT_TRUE(stored.open);
  EXPECT_EQ(stored.outer_pos, (std::array<float, 2>{120.0f, 90.0f}));
  EXPECT_EQ(stored.inner_size, (std::array<float, 2>{810.0f, 620.0f}));
  ASSERT_TRUE(prefs.detached_windows.contains("output_groups"));
  EXPECT_FALSE(prefs.detached_windows.at("output_groups").open);
}

}  // namespace
}  // namespace quorvexia::app::test
