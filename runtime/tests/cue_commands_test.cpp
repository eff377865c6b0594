// Cue commands and cue edits on a pipeline with a scripted cue engine and
// recording controllers.
#include <gtest/gtest.h>

#include <limits>

#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/cue_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/cue_commands.hpp"
#include "runtime/pipeline/handlers/cue_edits.hpp"
#include "support/log_capture.hpp"
#include "support/pipeline_fakes.hpp"
#include "support/show_fakes.hpp"

namespace cue_commands_test {

using namespace quorvexia::runtime;
using namespace quorvexia::runtime::testing;
namespace engine = quorvexia::engine;

struct CueRig {
  PipelineRig rig;
  std::unique_ptr<Pipeline> p = rig.build();
  FakeCueManager* cues = nullptr;
  std::shared_ptr<FakeSurfaces> surfaces = std::make_shared<FakeSurfaces>();

  explicit CueRig(std::size_t cue_count = 3, bool loop = false) {
    auto manager = std::make_unique<FakeCueManager>();
    cues = manager.get();
    p->show.cue_manager = std::move(manager);
    p->show.surfaces = surfaces;
    surfaces->mappings = {
        {"ctl", std::nullopt, 10, false, false, FeedbackControl::CuePlayPause},
        {"ctl", 2, 11, false, false, FeedbackControl::CueStop},
        {"ctl", std::nullopt, 12, false, false, FeedbackControl::CueLoop},
        {"ctl", std::nullopt, 13, true, false, FeedbackControl::CueStop},  // a note: never sent
    };
    output_group::OutputGroup group;
    group.id = 1;
    group.name = "Main";
    engine::fx::EffectInstance fx;
    fx.id = "fx1";
    group.effect_chain.effects.push_back(fx);
    *p->output_groups = output_group::OutputGroupManager::from_groups({group}, {});
    for (std::uint64_t id : {100, 101, 102}) {
      engine::clip::Clip clip;
      clip.id = id;
      p->clips.push_back(clip);
    }
    if (cue_count > 0) {
      const auto list = *p->cues.add_list("Show");
      p->cues.list(list)->loop_enabled = loop;
      for (std::size_t i = 0; i < cue_count; ++i) {
        (void)p->cues.list(list)->add_cue();
        p->cues.list(list)->set_output_group_clip(i, 1, 100 + i);
      }
    }
  }
  void run(CueCommand::Variant v) { apply_cue_command(*p, CueCommand(std::move(v))); }
  void edit(CueEdit::Variant v) { apply_cue_edit(*p, CueEdit(std::move(v))); }
  std::optional<std::uint64_t> group_clip() const {
    auto a = p->output_groups->assignment(1);
    return a ? std::optional(a->second) : std::nullopt;
  }
};

TEST(CueCommands, NextWrapsOnALoopingListAndRunsTheFullStopAtTheEndOfAnother) {
  for (bool loop : {true, false}) {
    CueRig r(3, loop);
    r.run(CueCommand::GoTo{2});
    EXPECT_EQ(r.p->show.active_controller, ActiveController::Cues);
    EXPECT_EQ(r.group_clip(), 102u);
    r.surfaces->taken();
    r.run(CueCommand::Next{});
    if (loop) {
      EXPECT_EQ(r.cues->current_index, 0u);
      EXPECT_EQ(r.group_clip(), 100u);
      EXPECT_EQ(r.p->show.active_controller, ActiveController::Cues);
    } else {
      EXPECT_EQ(r.cues->state, CuePlayback::Stopped);
      EXPECT_EQ(r.p->show.active_controller, ActiveController::None);
      EXPECT_EQ(r.group_clip(), std::nullopt);
      EXPECT_EQ(r.surfaces->taken(),
                (std::vector<std::string>{"osc cue 0", "cc ctl 0 10 0", "cc ctl 2 11 127"}));
    }
  }
}

TEST(CueCommands, PreviousFromTheFirstCueAndThePendingCueAsReference) {
  {
    CueRig r(3, false);
    r.run(CueCommand::GoTo{0});
    r.run(CueCommand::Previous{});
    EXPECT_EQ(r.cues->calls.back(), "activate 0");
  }
  {
    CueRig r(3, true);
    r.run(CueCommand::GoTo{0});
    r.run(CueCommand::Previous{});
    EXPECT_EQ(r.cues->calls.back(), "activate 2");
    r.cues->pending_index = 1;  // a pending cue counts as the position
    r.run(CueCommand::Next{});
    EXPECT_EQ(r.cues->calls.back(), "activate 2");
  }
}

TEST(CueCommands, PlayResumesAPausedCueWithoutActivatingItAgain) {
  CueRig r;
  r.run(CueCommand::Play{});
  EXPECT_EQ(r.cues->calls, (std::vector<std::string>{"activate 0"}));
  r.run(CueCommand::Pause{});
  EXPECT_EQ(r.cues->state, CuePlayback::Paused);
  r.run(CueCommand::Play{0});
  r.run(CueCommand::Pause{});
  r.run(CueCommand::Play{});
  EXPECT_EQ(r.cues->calls, (std::vector<std::string>{"activate 0"}));
  EXPECT_EQ(r.cues->state, CuePlayback::Playing);
  r.run(CueCommand::Play{2});
  EXPECT_EQ(r.cues->calls.back(), "activate 2");
}

TEST(CueCommands, FadesBecomeTicksWithNegativeAsNoneAndOverflowHeld) {
  CueRig r;
  r.p->frame_rate = 60;
  r.cues->updates = std::vector<CueGroupUpdate>{{100, 1, -1.0f, 0.0f, false, std::nullopt}};
  apply_cue_assignments(*r.p);
  EXPECT_EQ(r.group_clip(), 100u);
  EXPECT_FALSE(r.p->output_groups->opacity_tween(1));  // installed at once
  r.cues->updates = std::vector<CueGroupUpdate>{{101, 1, 0.0f, 1e30f, false, std::nullopt}};
  apply_cue_assignments(*r.p);
  ASSERT_TRUE(r.p->output_groups->opacity_tween(1));
  EXPECT_EQ(r.p->output_groups->opacity_tween(1)->total, std::numeric_limits<std::uint32_t>::max());
}

TEST(CueCommands, CueOverridesOfEnabledAndOpacityAndReleaseOnStop) {
  CueRig r;
  const engine::AutomationTarget enabled{engine::AutomationTarget::OutputGroupFxControl{1, "fx1", "enabled"}};
  const engine::AutomationTarget opacity{engine::AutomationTarget::OutputGroupOpacity{1}};
  const engine::AutomationTarget missing{engine::AutomationTarget::OutputGroupOpacity{9}};
  const engine::AutomationTarget macro{engine::AutomationTarget::OutputGroupMacro{1, 0}};
  LogCapture log;
  for (auto [value, on] : {std::pair{0.5f, true}, std::pair{0.49f, false}}) {
    r.cues->overrides = std::vector<engine::CueOverride>{{enabled, value, std::nullopt},
                                                         {opacity, 1.7f, std::nullopt},
                                                         {missing, 0.5f, std::nullopt},
                                                         {macro, 0.5f, std::nullopt}};
    apply_cue_fx_overrides(*r.p);
    EXPECT_EQ(r.p->show.fx_enable_overrides.at({1, "fx1"}), on);
  }
  EXPECT_EQ(r.p->show.group_opacity_overrides, (std::map<std::uint32_t, float>{{1, 1.0f}}));
  EXPECT_EQ(log.count("cue override targets an unsupported parameter, skipping"), 2u);

  r.run(CueCommand::GoTo{0});
  r.cues->overrides = std::vector<engine::CueOverride>{{opacity, 0.3f, std::nullopt}};
  apply_cue_fx_overrides(*r.p);
  r.run(CueCommand::Stop{});
  EXPECT_TRUE(r.p->show.group_opacity_overrides.empty());
  EXPECT_TRUE(r.p->show.fx_enable_overrides.empty());
}

TEST(CueCommands, CreationRecordKeepsTheNewest64AndNeverToken0) {
  CueRig r(0);
  r.run(CueCommand::AddList{0, "untracked"});
  EXPECT_TRUE(r.p->show.cue_creations->empty());
  auto published = r.p->show.cue_creations;
  for (std::uint64_t token = 1; token <= 70; ++token) r.run(CueCommand::AddList{token, "L"});
  const auto& record = *r.p->show.cue_creations;
  ASSERT_EQ(record.size(), 64u);
  EXPECT_EQ(record.front().first, 7u);
  EXPECT_EQ(record.back(), (std::pair<std::uint64_t, std::uint64_t>{70, 71}));
  EXPECT_TRUE(published->empty());  // a published copy never changes

  r.run(CueCommand::AddItem{999, 5, {}});  // unknown list: no record
  r.run(CueCommand::CreateItem{2, 71, {}});
  EXPECT_EQ(r.p->show.cue_creations->back().first, 71u);
}

TEST(CueCommands, ReplacingTheStatePrunesCuesOfDeletedClipsAndLogsThemOnce) {
  CueRig r;
  auto replacement = make_box<engine::CueState>(r.p->cues);
  std::erase_if(r.p->clips, [](const auto& c) { return c.id == 101; });
  LogCapture log;
  r.run(CueCommand::ReplaceState{std::move(replacement)});
  EXPECT_TRUE(r.p->cues.lists[0].items[1].group_assignments.empty());
  EXPECT_EQ(r.p->cues.lists[0].items[0].group_assignments.size(), 1u);
  EXPECT_EQ(log.count("Pruned 1 cue clip assignment(s) referencing clips no longer in the deck: [101]"), 1u);
}

TEST(CueCommands, SelectingAListReleasesTheControllerAndSendsLoopFeedback) {
  CueRig r;
  const auto second = *r.p->cues.add_list("Other");
  r.run(CueCommand::GoTo{1});
  r.surfaces->taken();
  r.run(CueCommand::SelectList{second});
  EXPECT_EQ(r.p->show.active_controller, ActiveController::None);
  EXPECT_EQ(r.surfaces->taken(), (std::vector<std::string>{"osc cue 0", "cc ctl 0 10 0", "cc ctl 2 11 127",
                                                           "osc loop false", "cc ctl 0 12 0"}));
  r.run(CueCommand::SelectList{second});  // no change: nothing sent
  EXPECT_TRUE(r.surfaces->taken().empty());
}

TEST(CueEdits, TimingEditsAndHold) {
  CueRig r;
  r.p->cues.lists[0].items[0].hold = true;
  r.edit(CueEdit::SetCueDuration{0, 4.0f});
  EXPECT_EQ(r.p->cues.lists[0].items[0].duration, 4.0f);
  EXPECT_FALSE(r.p->cues.lists[0].items[0].hold);
  r.edit(CueEdit::SetCueHold{0, true});
  EXPECT_EQ(r.p->cues.lists[0].items[0].duration, 4.0f);
  r.edit(CueEdit::SetCueFadeIn{7, 1.0f});  // past the end: nothing
  EXPECT_EQ(r.p->cues.lists[0].items.size(), 3u);
}

TEST(CueEdits, RemovingACueKeepsThePlayingCue) {
  CueRig r(4);
  r.run(CueCommand::GoTo{2});
  r.edit(CueEdit::RemoveCue{3});
  EXPECT_EQ(r.cues->current_index, 2u);
  r.edit(CueEdit::RemoveCue{0});
  EXPECT_EQ(r.cues->current_index, 1u);
  r.edit(CueEdit::RemoveCue{1});
  EXPECT_EQ(r.cues->state, CuePlayback::Stopped);
  EXPECT_EQ(r.cues->current_index, std::nullopt);
}

TEST(CueEdits, LoopAndListDefaultsWithoutLists) {
  CueRig r(0);
  r.edit(CueEdit::SetLoop{true});
  EXPECT_TRUE(r.p->cues.lists.empty());
  EXPECT_EQ(r.surfaces->taken(), (std::vector<std::string>{"osc loop false", "cc ctl 0 12 0"}));
  r.edit(CueEdit::SetDefaultFadeIn{2.0f});
  ASSERT_EQ(r.p->cues.lists.size(), 1u);
  EXPECT_EQ(r.p->cues.lists[0].name, "List 1");
  EXPECT_EQ(r.p->cues.lists[0].default_fade_in, 2.0f);
  r.edit(CueEdit::ToggleLoop{});
  r.edit(CueEdit::ToggleLoop{});
  EXPECT_EQ(r.surfaces->taken(), (std::vector<std::string>{"osc loop true", "cc ctl 0 12 127",
                                                           "osc loop false", "cc ctl 0 12 0"}));
}

TEST(CueEdits, AddingAListWhilePlayingReportsStopped) {
  CueRig r;
  r.run(CueCommand::Play{});
  r.surfaces->taken();
  r.p->marks.cues = false;
  r.edit(CueEdit::AddCueList{"Encore"});
  EXPECT_EQ(r.p->cues.active_list()->name, "Encore");
  EXPECT_TRUE(r.p->marks.cues);
  EXPECT_EQ(r.surfaces->taken(), (std::vector<std::string>{"osc cue 0", "cc ctl 0 10 0", "cc ctl 2 11 127",
                                                           "osc loop false", "cc ctl 0 12 0"}));
}

}  // namespace cue_commands_test
