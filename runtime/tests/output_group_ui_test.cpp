// Output-group edits from the GUI: clip and effect edits become undo steps
// of their group with their subject and merge key, edits that change
// nothing leave none, membership edits take the plain path, and the project
// revision follows the handler's answer.
#include <gtest/gtest.h>

#include "engine/fx/controls.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/output_group_command.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/undo/history.hpp"
#include "support/output_rig.hpp"

namespace output_group_ui_test {

using quorvexia::runtime::make_box;
using quorvexia::runtime::OutputGroupCommand;
using quorvexia::runtime::OutputGroupPayload;
using quorvexia::runtime::PipelineConfig;
using quorvexia::runtime::UndoSubject;
using quorvexia::runtime::output_group::EffectInstance;
using quorvexia::runtime::testing::group_with;
using quorvexia::runtime::testing::laser_with;
using quorvexia::runtime::testing::OutputRig;
using G = OutputGroupCommand;

PipelineConfig show() {
  PipelineConfig c;
  c.lasers = {laser_with(1)};
  c.output_groups = {group_with(1, {1}), group_with(2, {})};
  return c;
}

EffectInstance effect(std::string id) { return quorvexia::runtime::testing::effect_named(std::move(id)); }

void gui(OutputRig& r, G::Variant v, std::optional<std::uint64_t> gesture = std::nullopt) {
  OutputGroupCommand c{std::move(v)};
  r.p->handle_command(gesture ? std::move(c).into_ui_gesture(*gesture) : std::move(c).into_ui());
}

TEST(OutputGroupUi, TwoUnkeyedEditsOfOnePassAreTwoSteps) {
  OutputRig r(show());
  gui(r, G::AddEffect{make_box<EffectInstance>(effect("a")), 1});
  gui(r, G::SetGroupClip{4, 2});
  r.p->undo_history->idle_check(r.rig.clock->now());
  const auto& steps = r.p->undo_history->undo_steps();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].subject, UndoSubject::AddEffect);
  EXPECT_EQ(steps[1].subject, UndoSubject::AssignOutput);
  const auto* payload = steps[0].payload.get_if<OutputGroupPayload>();
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(payload->before.group_id, 1u);
  EXPECT_TRUE(payload->before.chain.effects.empty());
  EXPECT_EQ(payload->after.chain.effects.size(), 1u);
  // The effect counts as a project edit; a clip assignment does not.
  EXPECT_EQ(r.p->project_revision, 1u);
}

TEST(OutputGroupUi, EditsThatChangeNothingLeaveNoStep) {
  OutputRig r(show());
  gui(r, G::SetGroupClip{std::nullopt, 1});  // no clip to clear
  gui(r, G::RemoveEffect{0, 1});             // no effect there
  r.p->undo_history->finalize_open();
  EXPECT_TRUE(r.p->undo_history->undo_steps().empty());
  EXPECT_EQ(r.p->project_revision, 0u);
}

TEST(OutputGroupUi, MembershipAndOpacityTakeThePlainPath) {
  OutputRig r(show());
  gui(r, G::SetGroupOpacity{1, 0.5f});
  gui(r, G::AddLaserToGroup{2, 1});
  r.p->undo_history->finalize_open();
  EXPECT_TRUE(r.p->undo_history->undo_steps().empty());
  EXPECT_EQ(r.p->output_groups->group(2)->laser_ids, (std::vector<std::uint32_t>{1}));
}

TEST(OutputGroupUi, ControlEditsOfOneGestureMergeIntoOneStep) {
  OutputRig r(show());
  gui(r, G::AddEffect{make_box<EffectInstance>(quorvexia::runtime::testing::tint_effect()), 1});
  r.p->undo_history->finalize_open();
  const std::size_t steps = r.p->undo_history->undo_steps().size();
  gui(r, G::SetEffectControlValue{"mix", 0, 1, 0.2f}, 9);
  gui(r, G::SetEffectControlValue{"mix", 0, 1, 0.4f}, 9);
  gui(r, G::SetEffectControlValue{"mix", 0, 1, 0.6f}, 9);
  r.p->undo_history->finalize_open();
  ASSERT_EQ(r.p->undo_history->undo_steps().size(), steps + 1);
  const auto& step = r.p->undo_history->undo_steps().back();
  EXPECT_EQ(step.subject, UndoSubject::EditEffect);
  const auto* payload = step.payload.get_if<OutputGroupPayload>();
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(quorvexia::engine::fx::control_value(payload->before.chain.effects[0], "mix"), 1.0f);
  EXPECT_EQ(quorvexia::engine::fx::control_value(payload->after.chain.effects[0], "mix"), 0.6f);
  // Another gesture is another step.
  gui(r, G::SetEffectControlValue{"mix", 0, 1, 0.1f}, 10);
  r.p->undo_history->finalize_open();
  EXPECT_EQ(r.p->undo_history->undo_steps().size(), steps + 2);
}

}  // namespace output_group_ui_test
