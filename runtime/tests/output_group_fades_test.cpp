// Opacity fades between clips, their sources and cancellation, and cue and
// timeline transitions that reverse, are interrupted or override each other.
#include <gtest/gtest.h>

#include "runtime/output_group/manager.hpp"

namespace quorvexia::runtime::output_group {
namespace output_group_fades_test {

constexpr FadeSource kDirect = FadeSource::Direct;
constexpr FadeSource kCue = FadeSource::Cue;
constexpr std::uint32_t kGroup = 1;

OutputGroupManager one_group(float opacity = 1.0f) {
  OutputGroup g;
  g.id = kGroup;
  g.name = "G";
  g.laser_ids = {1};
  g.opacity = opacity;
  return OutputGroupManager::from_groups({g}, {1});
}

void ticks(OutputGroupManager& m, int n, std::optional<FadeSource> held = std::nullopt) {
  for (int i = 0; i < n; ++i) m.tick_tweens_internal(held);
}

TEST(OutputGroupFades, ACueChangeFadesOutTheOldClipThenFadesInTheNew) {
  auto m = one_group(0.8f);
  m.set_group_clip_with_fade_source(kGroup, 1, 0, 0, kDirect);
  ASSERT_TRUE(m.set_group_clip_with_fade_source(kGroup, 2, 5, 10, kCue));
  std::vector<float> seen;
  for (int tick = 0; tick < 10; ++tick) {
    EXPECT_EQ(m.group_visible_clip_id(kGroup), 1u) << tick;
    seen.push_back(m.group_effective_opacity(kGroup));
    m.tick_tweens_internal(std::nullopt);
  }
  EXPECT_FLOAT_EQ(seen.front(), 0.8f);
  EXPECT_NEAR(seen.back(), 0.08f, 1e-6f);
  EXPECT_EQ(m.assignment(kGroup)->second, 2u);
  EXPECT_FALSE(m.outgoing(kGroup).has_value());
  EXPECT_FLOAT_EQ(m.group_effective_opacity(kGroup), 0.0f);
  ticks(m, 4);
  EXPECT_FLOAT_EQ(m.group_effective_opacity(kGroup), 0.64f);
  ticks(m, 1);
  EXPECT_FALSE(m.opacity_tween(kGroup).has_value());
  EXPECT_FLOAT_EQ(m.group_effective_opacity(kGroup), 0.8f);
}

TEST(OutputGroupFades, ChangesDuringAFadeOutDependOnTheirSource) {
  auto m = one_group();
  m.set_group_clip_with_fade_source(kGroup, 1, 0, 0, kDirect);
  m.set_group_clip_with_fade_source(kGroup, 2, 5, 10, kCue);
  ticks(m, 3);
  // A second cue replaces what comes after the fade; the fade goes on.
  m.set_group_clip_with_fade_source(kGroup, 3, 4, 0, kCue);
  EXPECT_EQ(m.pending_install(kGroup), (PendingInstall{3, 4, kCue}));
  EXPECT_EQ(m.opacity_tween(kGroup)->remaining, 7u);
  // A cue asking for nothing leaves the group empty once the fade ends.
  m.set_group_clip_with_fade_source(kGroup, std::nullopt, 0, 0, kCue);
  ticks(m, 7);
  EXPECT_FALSE(m.group_visible_clip_id(kGroup).has_value());

  // A command drops the fading clip and installs its own at once.
  m.set_group_clip_with_fade_source(kGroup, 1, 0, 0, kDirect);
  m.set_group_clip_with_fade_source(kGroup, 2, 5, 10, kCue);
  ticks(m, 3);
  m.set_group_clip_with_fade_source(kGroup, 4, 6, 9, kDirect);
  EXPECT_EQ(m.assignment(kGroup)->second, 4u);
  EXPECT_FALSE(m.outgoing(kGroup).has_value());
  EXPECT_FALSE(m.pending_install(kGroup).has_value());
  EXPECT_EQ(m.opacity_tween(kGroup), (OpacityTween{0.0f, 1.0f, 6, 6, kDirect}));

  // Both lengths 0 swap the clip in the same tick.
  m.set_group_clip_with_fade_source(kGroup, 5, 0, 0, kDirect);
  EXPECT_EQ(m.assignment(kGroup)->second, 5u);
  EXPECT_FALSE(m.opacity_tween(kGroup).has_value());
  EXPECT_FALSE(m.set_group_clip_with_fade_source(99, 5, 0, 0, kDirect));
}

TEST(OutputGroupFades, AHeldSourceKeepsItsCountsAndCancellingItEmptiesTheGroup) {
  OutputGroup a;
  a.id = 1;
  a.name = "A";
  OutputGroup b = a;
  b.id = 2;
  auto m = OutputGroupManager::from_groups({a, b}, {});
  m.set_group_clip_with_fade_source(1, 10, 0, 0, kDirect);
  ASSERT_TRUE(m.start_clip_transition(1, 11, 8, engine::BlendMode::Fade, kCue));
  m.install_clip_with_fade_in(2, 20, 8, kDirect);
  ticks(m, 3, kCue);
  EXPECT_EQ(m.cue_transition(1)->remaining, 8u);
  EXPECT_EQ(m.opacity_tween(2)->remaining, 5u);

  m.set_group_clip_with_fade_source(1, 12, 6, 0, kCue);  // a cue fade-in on group 1
  ticks(m, 1, kDirect);
  EXPECT_EQ(m.opacity_tween(1)->remaining, 5u);
  EXPECT_EQ(m.opacity_tween(2)->remaining, 5u);
  m.clear_changed();
  m.clear_tweens_by_source(kCue);
  EXPECT_FALSE(m.group_visible_clip_id(1).has_value());
  EXPECT_EQ(m.assignment(2)->second, 20u);
  EXPECT_TRUE(m.changed());

  // Cancelling every fade: a fade-in shows its clip at full opacity, a
  // fade-out shows nothing.
  m.set_group_clip_with_fade_source(1, 13, 0, 4, kDirect);
  m.set_group_clip_with_fade_source(1, std::nullopt, 0, 4, kDirect);
  m.clear_all_tweens();
  EXPECT_FALSE(m.group_visible_clip_id(1).has_value());
  EXPECT_EQ(m.group_effective_opacity(2), 1.0f);
}

TEST(OutputGroupTransitions, ReversingContinuesFromTheVisibleMixAndInterruptingKeepsTheDominantClip) {
  constexpr std::uint64_t A = 100, B = 200, C = 300;
  auto m = one_group();
  m.set_group_clip_with_fade_source(kGroup, A, 0, 0, kDirect);
  ASSERT_TRUE(m.start_clip_transition(kGroup, B, 20, engine::BlendMode::Wipe, kCue));
  ticks(m, 5);
  ASSERT_TRUE(m.start_clip_transition(kGroup, A, 20, engine::BlendMode::Wipe, kCue));
  EXPECT_EQ(m.cue_transition(kGroup), (CueTransition{B, 5, 20, engine::BlendMode::Wipe, kCue}));
  const auto mix = m.group_transition(kGroup);
  ASSERT_TRUE(mix.has_value());
  EXPECT_EQ(mix->from_clip, B);
  EXPECT_FLOAT_EQ(mix->mix, 0.75f * 0.75f * (3.0f - 1.5f));
  ticks(m, 5);
  EXPECT_FALSE(m.group_transition(kGroup).has_value());
  EXPECT_EQ(m.assignment(kGroup)->second, A);

  ASSERT_TRUE(m.start_clip_transition(kGroup, B, 20, engine::BlendMode::Morph, kCue));
  ticks(m, 4);
  ASSERT_TRUE(m.start_clip_transition(kGroup, C, 20, engine::BlendMode::Morph, kCue));
  EXPECT_EQ(m.cue_transition(kGroup), (CueTransition{A, 20, 20, engine::BlendMode::Morph, kCue}));
  ticks(m, 12);  // past half way: B now leads
  ASSERT_TRUE(m.start_clip_transition(kGroup, B, 20, engine::BlendMode::Morph, kCue));
  EXPECT_EQ(m.cue_transition(kGroup)->from_clip, C);

  EXPECT_FALSE(m.start_clip_transition(kGroup, A, 0, engine::BlendMode::Fade, kCue));
  EXPECT_FALSE(m.start_clip_transition(kGroup, B, 5, engine::BlendMode::Fade, kCue));
  m.set_group_clip_with_fade_source(kGroup, std::nullopt, 0, 0, kDirect);
  EXPECT_FALSE(m.start_clip_transition(kGroup, A, 5, engine::BlendMode::Fade, kCue));
}

TEST(OutputGroupTransitions, ATimelineTransitionOverridesTheCueTransition) {
  auto m = one_group();
  m.set_group_clip_with_fade_source(kGroup, 1, 0, 0, kDirect);
  ASSERT_TRUE(m.start_clip_transition(kGroup, 2, 10, engine::BlendMode::Fade, kCue));
  const ActiveTransition timeline{7, 0.25f, engine::BlendMode::Cut};
  m.set_timeline_transition(kGroup, timeline);
  EXPECT_EQ(m.group_transition(kGroup), timeline);
  ticks(m, 3);  // the timeline's is not advanced here
  EXPECT_EQ(m.group_transition(kGroup), timeline);
  m.set_timeline_transition(kGroup, std::nullopt);
  EXPECT_EQ(m.group_transition(kGroup)->from_clip, 1u);
  m.clear_group_transition(kGroup);
  EXPECT_FALSE(m.group_transition(kGroup).has_value());
}

}  // namespace output_group_fades_test
}  // namespace quorvexia::runtime::output_group
