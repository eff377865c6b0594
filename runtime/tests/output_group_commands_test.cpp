// Output-group commands: opacity with its epochs and feedback, creation
// guarded against an exhausted id counter, membership, selections and
// removal, effect edits reporting project changes, control values and the
// copy-on-write DMX patches.
#include <gtest/gtest.h>

#include <limits>

#include "engine/fx/controls.hpp"
#include "engine/graph/catalog/catalog.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "engine/project/dmx_patch.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/output_group_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/output_group_commands.hpp"
#include "support/log_capture.hpp"
#include "support/output_rig.hpp"

namespace output_group_commands_test {

using quorvexia::engine::project::OgDmxConfig;
using quorvexia::runtime::make_box;
using quorvexia::runtime::OutputGroupCommand;
using quorvexia::runtime::PipelineConfig;
using quorvexia::runtime::handlers::dispatch_output_group_command;
using quorvexia::runtime::output_group::EffectInstance;
using quorvexia::runtime::testing::group_with;
using quorvexia::runtime::testing::laser_with;
using quorvexia::runtime::testing::LogCapture;
using quorvexia::runtime::testing::OutputRig;
using G = OutputGroupCommand;
namespace fx = quorvexia::engine::fx;
namespace graph = quorvexia::engine::graph;

constexpr std::uint32_t kLargest = std::numeric_limits<std::uint32_t>::max();

bool run(OutputRig& r, G::Variant v) {
  return dispatch_output_group_command(*r.p, OutputGroupCommand{std::move(v)});
}

// Lasers 1 to 3; group 1 shows lasers 1 and 2, group 2 laser 3.
PipelineConfig show() {
  PipelineConfig c;
  c.lasers = {laser_with(1), laser_with(2), laser_with(3)};
  c.output_groups = {group_with(1, {1, 2}), group_with(2, {3})};
  return c;
}

EffectInstance effect(std::string id, std::optional<std::string> exclusive = std::nullopt) {
  return quorvexia::runtime::testing::effect_named(std::move(id), std::move(exclusive));
}

quorvexia::runtime::Box<std::vector<EffectInstance>> effects(std::vector<EffectInstance> list) {
  return make_box<std::vector<EffectInstance>>(std::move(list));
}

EffectInstance tint() { return quorvexia::runtime::testing::tint_effect(); }

TEST(OutputGroupCommands, OpacityIsClampedAndAlwaysBumpsAndSendsFeedback) {
  OutputRig r(show());
  r.p->output_groups->clear_changed();
  EXPECT_FALSE(run(r, G::SetGroupOpacity{1, 1.5f}));
  EXPECT_EQ(r.p->output_groups->group(1)->opacity, 1.0f);
  EXPECT_FALSE(r.p->output_groups->changed());  // it was 1 already
  run(r, G::SetGroupOpacity{1, 0.25f});
  EXPECT_TRUE(r.p->output_groups->changed());
  r.p->output_groups->clear_changed();
  run(r, G::SetGroupOpacity{1, 0.25f});
  EXPECT_FALSE(r.p->output_groups->changed());
  EXPECT_EQ(r.epoch(1), 3u);
  EXPECT_EQ(r.epoch(2), 3u);
  EXPECT_EQ(r.epoch(3), 0u);
  EXPECT_EQ(r.hooks->calls, (std::vector<std::string>{"opacity feedback 1 1", "opacity feedback 1 0.25",
                                                      "opacity feedback 1 0.25"}));
  run(r, G::SetGroupOpacity{9, 0.5f});  // no such group: nothing at all
  EXPECT_EQ(r.hooks->calls.size(), 3u);
}

TEST(OutputGroupCommands, CreationIsRefusedWithTheCounterAtTheLargestId) {
  PipelineConfig c;
  c.output_groups = {group_with(kLargest - 1, {})};
  OutputRig r(c);
  ASSERT_EQ(r.p->output_groups->next_group_id(), kLargest);
  LogCapture log;
  run(r, G::AddOutputGroup{effects({effect("a")}), 5});
  EXPECT_EQ(r.p->output_groups->groups().size(), 1u);
  EXPECT_EQ(log.count("Refusing output group creation: ID space exhausted"), 1u);
  EXPECT_TRUE(r.hooks->calls.empty());
}

TEST(OutputGroupCommands, ANewGroupTakesItsEffectsAndIsFoundByItsToken) {
  OutputRig r(show());
  EXPECT_FALSE(run(r, G::AddOutputGroup{effects({effect("a"), effect("b")}), 77}));
  const auto groups = r.p->output_groups->groups();
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[2].id, 3u);
  EXPECT_EQ(groups[2].effect_chain.effects.size(), 2u);
  EXPECT_EQ(r.p->output_groups->created_groups()->back(), (std::pair<std::uint64_t, std::uint32_t>{77, 3}));
  EXPECT_EQ(r.hooks->calls,
            (std::vector<std::string>{"dmx forget 3", "group names 3", "usage output_group_created"}));
}

TEST(OutputGroupCommands, MembershipOfMissingLasersAndPositions) {
  OutputRig r(show());
  LogCapture log;
  EXPECT_FALSE(run(r, G::AddLaserToGroup{1, 42}));
  EXPECT_EQ(log.count("Adding laser 42 to output group 1"), 1u);
  EXPECT_EQ(r.p->output_groups->group(1)->laser_ids, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_TRUE(r.hooks->calls.empty());

  run(r, G::AddLaserToGroup{1, 3});
  EXPECT_EQ(r.hooks->calls,
            (std::vector<std::string>{"refresh routing", "usage output_group_modified action=add_laser"}));
  run(r, G::MoveLaserInGroup{2, 0, 1});
  EXPECT_EQ(r.p->output_groups->group(1)->laser_ids, (std::vector<std::uint32_t>{3, 1, 2}));
  r.hooks->calls.clear();
  for (auto [from, to] : std::vector<std::pair<std::size_t, std::size_t>>{{1, 1}, {0, 3}, {5, 0}}) {
    run(r, G::MoveLaserInGroup{from, to, 1});
  }
  EXPECT_EQ(r.p->output_groups->group(1)->laser_ids, (std::vector<std::uint32_t>{3, 1, 2}));
  EXPECT_EQ(r.hooks->count("refresh routing"), 3u);
}

TEST(OutputGroupCommands, RemovingTheSelectedGroupClearsEverySelectionOfIt) {
  OutputRig r(show());
  run(r, G::SelectOutputGroup{2});
  run(r, G::SetFocusedOutputGroup{2});
  run(r, G::SetFocusedGroupClip{5, 0, 2});
  ASSERT_EQ(r.p->selected_output_group, 2u);
  ASSERT_TRUE(r.p->focused_group_clip);
  r.hooks->calls.clear();
  EXPECT_FALSE(run(r, G::RemoveOutputGroup{2}));  // nothing of it is kept in the project
  EXPECT_FALSE(r.p->selected_output_group);
  EXPECT_FALSE(r.p->last_addressed_output_group);
  EXPECT_FALSE(r.p->focused_output_group);
  EXPECT_FALSE(r.p->focused_group_clip);
  EXPECT_EQ(r.hooks->calls, (std::vector<std::string>{"timeline forget group 2", "dmx forget 2",
                                                      "selected none", "group names 1", "refresh routing"}));
}

TEST(OutputGroupCommands, RemovingAGroupWithEffectsOrAPatchOrTimelineUseChangesTheProject) {
  for (int k = 0; k < 3; ++k) {
    OutputRig r(show());
    if (k == 0) run(r, G::AddEffect{make_box<EffectInstance>(effect("a")), 1});
    if (k == 1)
      run(r, G::SetGroupDmxPatch{
                 make_box<OgDmxConfig>(OgDmxConfig{quorvexia::engine::project::DmxFixturePatch{}, {}}), 1});
    r.hooks->timeline_holds_groups = k == 2;
    EXPECT_TRUE(run(r, G::RemoveOutputGroup{1})) << k;
    EXPECT_FALSE(r.p->group_dmx_patches->contains(1));
  }
}

TEST(OutputGroupCommands, EnablingAnEffectThatSwitchesOffItsExclusivePartnerIsAChange) {
  OutputRig r(show());
  run(r, G::AddEffect{make_box<EffectInstance>(effect("a", "strobe")), 1});
  run(r, G::AddEffect{make_box<EffectInstance>(effect("b", "strobe")), 1});
  run(r, G::SetEffectEnabled{0, 1, true});
  r.hooks->calls.clear();
  const auto before = r.epoch(1);
  EXPECT_TRUE(run(r, G::SetEffectEnabled{1, 1, true}));
  const auto& effects = r.p->output_groups->group(1)->effect_chain.effects;
  EXPECT_FALSE(effects[0].enabled);
  EXPECT_TRUE(effects[1].enabled);
  EXPECT_EQ(r.epoch(1), before + 1);
  EXPECT_EQ(r.hooks->calls, (std::vector<std::string>{"fx feedback"}));
  EXPECT_FALSE(run(r, G::SetEffectEnabled{1, 1, true}));
  EXPECT_FALSE(run(r, G::SetEffectEnabled{7, 1, true}));
}

TEST(OutputGroupCommands, EffectEditsReportChangesOnlyWhenSomethingChanged) {
  OutputRig r(show());
  EXPECT_TRUE(run(r, G::AddEffect{make_box<EffectInstance>(effect("a")), 1}));
  EXPECT_FALSE(run(r, G::AddEffect{make_box<EffectInstance>(effect("x")), 9}));
  EXPECT_TRUE(run(r, G::AddEffect{make_box<EffectInstance>(tint()), 1}));
  EXPECT_TRUE(run(r, G::MoveEffect{0, 1, 1}));
  EXPECT_FALSE(run(r, G::MoveEffect{0, 5, 1}));
  EXPECT_TRUE(run(r, G::SetEffectNameOverride{"Glow", 0, 1}));
  EXPECT_FALSE(run(r, G::SetEffectNameOverride{"Glow", 0, 1}));
  EXPECT_TRUE(run(r, G::SetEffectExclusiveGroup{"x", 0, 1}));
  EXPECT_FALSE(run(r, G::SetEffectExclusiveGroup{"x", 4, 1}));
  EXPECT_TRUE(run(r, G::SetEffectRetriggerOnEnable{0, 1, true}));
  EXPECT_FALSE(run(r, G::SetEffectRetriggerOnEnable{0, 1, true}));
  // "tint" is now in slot 0.
  EXPECT_TRUE(run(r, G::SetEffectControlValue{"mix", 0, 1, 0.5f}));
  EXPECT_EQ(fx::control_value(r.p->output_groups->group(1)->effect_chain.effects[0], "mix"), 0.5f);
  EXPECT_FALSE(run(r, G::SetEffectControlValue{"mix", 0, 1, 0.5f}));
  EXPECT_FALSE(run(r, G::SetEffectControlValue{"nothing", 0, 1, 0.5f}));
  r.hooks->calls.clear();
  EXPECT_TRUE(run(r, G::RemoveEffect{0, 1}));
  EXPECT_EQ(r.hooks->calls, (std::vector<std::string>{"dmx forget 1", "forget effect 1 tint [mix]"}));
  EXPECT_FALSE(run(r, G::RemoveEffect{3, 1}));
}

TEST(OutputGroupCommands, DmxPatchesAreCopiedBeforeTheyChange) {
  OutputRig r(show());
  const auto published = r.p->group_dmx_patches;
  EXPECT_FALSE(run(r, G::SetGroupDmxPatch{make_box<OgDmxConfig>(), 1}));  // empty, none stored
  EXPECT_EQ(r.p->group_dmx_patches, published);
  EXPECT_EQ(r.hooks->calls, (std::vector<std::string>{"dmx forget 1"}));

  const OgDmxConfig patch{quorvexia::engine::project::DmxFixturePatch{}, {}};
  EXPECT_TRUE(run(r, G::SetGroupDmxPatch{make_box<OgDmxConfig>(patch), 1}));
  EXPECT_TRUE(published->empty());
  EXPECT_FALSE(run(r, G::SetGroupDmxPatch{make_box<OgDmxConfig>(patch), 1}));
  EXPECT_TRUE(run(r, G::SetGroupDmxPatch{make_box<OgDmxConfig>(), 1}));
  EXPECT_FALSE(r.p->group_dmx_patches->contains(1));
}

TEST(OutputGroupCommands, ClipsSelectionsAndFocus) {
  OutputRig r(show());
  run(r, G::SetGroupClip{12, 1});
  EXPECT_EQ(r.p->output_groups->assignment(1)->second, 12u);
  EXPECT_EQ(r.p->last_addressed_output_group, 1u);
  EXPECT_EQ(r.hooks->calls, (std::vector<std::string>{"manual clip 1", "button feedback 1 true"}));
  run(r, G::SetGroupClip{std::nullopt, 1});
  EXPECT_EQ(r.hooks->calls.back(), "button feedback 1 false");

  run(r, G::SetFocusedGroupClip{5, 0, 1});  // not the focused group
  EXPECT_FALSE(r.p->focused_group_clip);
  run(r, G::SetFocusedOutputGroup{1});
  EXPECT_EQ(r.p->build_state().focused_output_group, 1u);  // the window reads it
  run(r, G::SetFocusedGroupClip{5, 9, 1});
  EXPECT_EQ(r.p->focused_group_clip, (quorvexia::runtime::FocusedGroupClip{5, 9, 1}));
  run(r, G::ClearFocusedGroupClip{6});
  EXPECT_TRUE(r.p->focused_group_clip);
  run(r, G::SetFocusedOutputGroup{42});
  EXPECT_FALSE(r.p->focused_output_group);
  EXPECT_FALSE(r.p->build_state().focused_output_group);
  EXPECT_FALSE(r.p->focused_group_clip);

  run(r, G::SelectOutputGroup{42});
  EXPECT_FALSE(r.p->selected_output_group);
  run(r, G::RenameOutputGroup{"Stage", 1});
  EXPECT_EQ(r.p->output_groups->group(1)->name, "Stage");
}

}  // namespace output_group_commands_test
