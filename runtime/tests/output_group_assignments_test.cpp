// Which clip feeds each laser through which group, each group's effective
// opacity, the timeline's assignments and the bulk clears.
#include <gtest/gtest.h>

#include "runtime/output_group/manager.hpp"

namespace quorvexia::runtime::output_group {
namespace output_group_assignments_test {

constexpr FadeSource kDirect = FadeSource::Direct;
constexpr FadeSource kCue = FadeSource::Cue;

OutputGroup group(std::uint32_t id, std::vector<std::uint32_t> lasers, float opacity = 1.0f) {
  OutputGroup g;
  g.id = id;
  g.name = "G";
  g.laser_ids = std::move(lasers);
  g.opacity = opacity;
  return g;
}

using Feed = std::pair<std::uint64_t, std::uint32_t>;

TEST(OutputGroupAssignments, ALaserSharedByGroupsTakesTheLatestAssignmentAndThePreviewBeatsAll) {
  // Group 1 (A) and group 2 (B) share laser 5; group 3 has no lasers.
  auto m = OutputGroupManager::from_groups({group(1, {5, 6}), group(2, {5}), group(3, {})}, {5, 6});
  m.set_group_clip_with_fade_source(1, 10, 0, 0, kDirect);
  m.set_group_clip_with_fade_source(2, 20, 0, 0, kDirect);
  m.set_group_clip_with_fade_source(3, 40, 0, 0, kDirect);
  auto feeds = m.effective_clip_assignments_with_groups();
  EXPECT_EQ(feeds.size(), 2u);
  EXPECT_EQ(feeds.at(5), (Feed{20, 2}));
  EXPECT_EQ(feeds.at(6), (Feed{10, 1}));
  EXPECT_EQ(m.group_visible_clip_id(3), 40u);

  m.set_group_clip_with_fade_source(1, 30, 0, 0, kDirect);
  EXPECT_EQ(m.effective_clip_assignments_with_groups().at(5), (Feed{30, 1}));

  m.set_group_clip_with_fade_source(2, 21, 0, 0, kDirect);
  m.set_preview_override(PreviewOverride{9, 77, 1});
  feeds = m.effective_clip_assignments_with_groups();
  EXPECT_EQ(feeds.at(5), (Feed{77, 1}));
  EXPECT_EQ(feeds.at(6), (Feed{77, 1}));

  m.set_preview_override(PreviewOverride{9, 77, 42});
  EXPECT_EQ(m.effective_clip_assignments_with_groups().at(5), (Feed{21, 2}));
}

TEST(OutputGroupAssignments, AClipFadingOutKeepsTheStampOfItsAssignment) {
  auto m = OutputGroupManager::from_groups({group(1, {5}), group(2, {5})}, {5});
  m.set_group_clip_with_fade_source(2, 20, 0, 0, kDirect);
  m.set_group_clip_with_fade_source(1, 10, 0, 0, kDirect);
  m.set_group_clip_with_fade_source(1, std::nullopt, 0, 8, kCue);
  ASSERT_EQ(m.outgoing(1), (Assignment{2, 10}));
  EXPECT_EQ(m.group_visible_clip_id(1), 10u);
  EXPECT_EQ(m.effective_clip_assignments_with_groups().at(5), (Feed{10, 1}));
  // Any later assignment beats the fading clip.
  m.set_group_clip_with_fade_source(2, 22, 0, 0, kDirect);
  EXPECT_EQ(m.effective_clip_assignments_with_groups().at(5), (Feed{22, 2}));
}

TEST(OutputGroupAssignments, EffectiveOpacityFromTimelineTweenOrGroupTimesAutomation) {
  auto m = OutputGroupManager::from_groups({group(1, {1}, 0.8f), group(2, {2}, 0.8f)}, {1, 2});
  EXPECT_EQ(m.group_effective_opacity(99), 1.0f);
  EXPECT_FLOAT_EQ(m.group_effective_opacity(1), 0.8f);

  m.install_clip_with_fade_in(2, 3, 10, kDirect);
  for (int tick = 0; tick < 6; ++tick) m.tick_tweens_internal(std::nullopt);
  ASSERT_EQ(m.opacity_tween(2)->remaining, 4u);
  EXPECT_FLOAT_EQ(m.group_effective_opacity(2), 0.48f);

  ASSERT_TRUE(m.set_group_clip_with_timeline_opacity(1, 7, 0.5f));
  EXPECT_FLOAT_EQ(m.group_effective_opacity(1), 0.4f);
  m.set_automation_opacity(1, 0.5f);
  EXPECT_FLOAT_EQ(m.group_effective_opacity(1), 0.2f);
  m.set_automation_opacity(1, std::nullopt);

  // The same clip again only updates the opacity: the transition stays and
  // nothing is marked changed.
  m.set_timeline_transition(1, ActiveTransition{6, 0.3f, engine::BlendMode::Fade});
  m.clear_changed();
  ASSERT_TRUE(m.set_group_clip_with_timeline_opacity(1, 7, 1.0f));
  EXPECT_FLOAT_EQ(m.group_effective_opacity(1), 0.8f);
  EXPECT_TRUE(m.group_transition(1).has_value());
  EXPECT_FALSE(m.changed());

  // Releasing the timeline's own clip empties the group.
  ASSERT_TRUE(m.set_group_clip_with_timeline_opacity(1, std::nullopt, 1.0f));
  EXPECT_FALSE(m.group_visible_clip_id(1).has_value());
  EXPECT_FALSE(m.group_transition(1).has_value());
  EXPECT_FALSE(m.set_group_clip_with_timeline_opacity(99, 7, 1.0f));
}

TEST(OutputGroupAssignments, TheTimelineReleasesOnlyClipsItAssigned) {
  auto m = OutputGroupManager::from_groups({group(1, {1})}, {1});
  m.set_group_clip_with_fade_source(1, 4, 0, 0, kCue);
  ASSERT_TRUE(m.set_group_clip_with_timeline_opacity(1, std::nullopt, 1.0f));
  EXPECT_EQ(m.assignment(1)->second, 4u);

  // Taking a group over from a fade replaces the clip at once.
  m.set_group_clip_with_fade_source(1, 5, 0, 6, kDirect);
  ASSERT_TRUE(m.set_group_clip_with_timeline_opacity(1, 8, 0.5f));
  EXPECT_EQ(m.assignment(1)->second, 8u);
  EXPECT_FALSE(m.outgoing(1).has_value());
  EXPECT_FALSE(m.opacity_tween(1).has_value());
  EXPECT_FLOAT_EQ(m.group_effective_opacity(1), 0.5f);
}

TEST(OutputGroupAssignments, ClearingEverythingLeavesALoneTweenAndDeletingAClipEndsItsTransitions) {
  auto m = OutputGroupManager::from_groups({group(1, {1}), group(2, {2})}, {1, 2});
  const auto empty = m.undo_snapshot_group(1);
  m.install_clip_with_fade_in(1, 3, 10, kDirect);
  m.restore_undo_snapshot(empty);  // the fade-in stays, its clip is gone
  m.clear_changed();
  m.clear_all_assignments();
  EXPECT_TRUE(m.opacity_tween(1).has_value());
  EXPECT_FALSE(m.changed());

  m.set_group_clip_with_fade_source(1, 10, 0, 0, kDirect);
  ASSERT_TRUE(m.start_clip_transition(1, 11, 20, engine::BlendMode::Morph, kCue));
  m.set_group_clip_with_fade_source(2, 12, 0, 0, kDirect);
  m.set_group_clip_with_fade_source(2, 13, 2, 5, kDirect);  // 12 fades out, 13 waits
  m.clear_changed();
  m.clear_clip_from_all_groups(10);
  EXPECT_FALSE(m.group_transition(1).has_value());
  EXPECT_EQ(m.assignment(1)->second, 11u);
  EXPECT_FALSE(m.changed());

  m.clear_clip_from_all_groups(13);
  EXPECT_FALSE(m.pending_install(2).has_value());
  EXPECT_EQ(m.outgoing(2)->second, 12u);
  m.clear_clip_from_all_groups(12);
  EXPECT_FALSE(m.group_visible_clip_id(2).has_value());
  EXPECT_FALSE(m.opacity_tween(2).has_value());
  EXPECT_TRUE(m.changed());

  m.clear_all_assignments();
  EXPECT_TRUE(m.effective_clip_assignments_with_groups().empty());
  EXPECT_FALSE(m.opacity_tween(1).has_value());
}

}  // namespace output_group_assignments_test
}  // namespace quorvexia::runtime::output_group
