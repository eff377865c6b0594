// Undo capture of GUI clip commands and undo application: what a command
// records, merging by gesture, undoing and redoing clip, output-group, cue
// and timeline steps, the selection that follows, the labels and notices.
#include <gtest/gtest.h>

#include "runtime/control/param_id/param_id.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/undo/history.hpp"
#include "runtime/pipeline/undo/labels.hpp"
#include "runtime/pipeline/undo/slices.hpp"
#include "support/clip_fakes.hpp"

namespace undo_apply_test {

namespace rt = quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
using C = rt::ClipCommand;
using quorvexia::engine::clip::GridCell;

const std::vector<rt::ClipDelta>& deltas(const rt::UndoEntry& e) {
  return e.payload.get_if<rt::ClipsPayload>()->deltas;
}

TEST(UndoCapture, AMoveThatSwapsRecordsBothClipsAndUndoRestoresBothCells) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  const auto b = r.place(0, 1);
  r.gui(C::MoveClip{a, 0, 1});
  r.p->undo_history->finalize_open();
  ASSERT_EQ(r.p->undo_history->undo_steps().size(), 1u);
  const auto& step = r.p->undo_history->undo_steps().back();
  EXPECT_EQ(step.subject, rt::UndoSubject::MoveClip);
  EXPECT_EQ(deltas(step).size(), 2u);
  EXPECT_EQ(r.p->undo_subject(step), "Move 2 Clips");

  r.send(C::Undo{});
  EXPECT_EQ(r.clip(a).column, 0u);
  EXPECT_EQ(r.clip(b).column, 1u);
  EXPECT_EQ(r.p->undo_notice->message(), "Undo Move 2 Clips");
  r.send(C::Redo{});
  EXPECT_EQ(r.clip(a).column, 1u);
  EXPECT_EQ(r.clip(b).column, 0u);
  EXPECT_EQ(r.p->undo_history->applied_count, 2u);
  // Every applied step is a new notice for the GUI, whatever its text.
  EXPECT_EQ(r.p->undo_steps_applied, 2u);
}

TEST(UndoCapture, UndoingTwoAddedClipsDeletesBothInReverse) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  auto one = r.clip(a);
  one.id = 501;
  one.column = 1;
  auto two = one;
  two.id = 502;
  two.column = 2;
  r.select(0, 0);
  r.gui(C::PasteClip{one});
  r.gui(C::PasteClip{two});  // the same pass: one unkeyed step
  r.p->undo_history->idle_check(r.rig.clock->now());
  ASSERT_EQ(r.p->undo_history->undo_steps().size(), 1u);
  r.hooks->taken();
  r.send(C::Undo{});
  EXPECT_EQ(r.p->clips.size(), 1u);
  const auto calls = r.hooks->taken();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "forget 502");
  EXPECT_EQ(calls[1], "forget 501");
  EXPECT_EQ(r.p->undo_notice->message(), "Undo Add 2 Clips");
  EXPECT_EQ(r.p->selected_cell, (GridCell{0, 0}));  // the selection before the pastes
}

TEST(UndoCapture, ARefusedPasteOrANoOpRecordsNothing) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  auto copy = r.clip(a);
  copy.id = 900;
  r.gui(C::PasteClip{copy});  // occupied
  r.gui(C::MoveClip{a, 0, 0});
  r.gui(C::DeleteLayer{a, 12345});
  r.p->undo_history->finalize_open();
  EXPECT_TRUE(r.p->undo_history->undo_steps().empty());
}

TEST(UndoCapture, SelectingBetweenDragsOfOneGestureSplitsTheSteps) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  r.gui(C::MoveClip{a, 0, 1}, 7);
  r.gui(C::MoveClip{a, 0, 2}, 7);
  r.gui(C::SelectPosition{5, 5});
  r.gui(C::MoveClip{a, 0, 3}, 7);
  r.p->undo_history->finalize_open();
  const auto& steps = r.p->undo_history->undo_steps();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(deltas(steps[0])[0].before->column, 0u);
  EXPECT_EQ(deltas(steps[0])[0].after->column, 2u);
  EXPECT_EQ(deltas(steps[1])[0].after->column, 3u);
}

TEST(UndoCapture, StepsShareTheShowsLayerLists) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0, 3);
  r.gui(C::MoveClip{a, 0, 1});
  r.p->undo_history->finalize_open();
  const auto& d = deltas(r.p->undo_history->undo_steps().back())[0];
  EXPECT_TRUE(d.after->layers.shares_with(r.clip(a).layers));
  EXPECT_TRUE(d.before->layers.shares_with(d.after->layers));
}

TEST(UndoCapture, AReplacementChangingOneParameterNamesIt) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  auto changed = r.clip(a);
  const auto param = clip::ParameterType::OscPulseWidth;
  auto target = clip::WriteTarget::component(clip::ComponentOwner::YOscillator, param);
  changed.layers.make_mut()[0].content.common_mut().set_input_mode(clip::InputMode::Lissajous);
  r.gui(C::ReplaceClip{changed, 0});  // the Lissajous source itself is a change of its own
  r.p->undo_history->finalize_open();
  const auto before = clip::read_param(changed, clip::LayerScope::all(), target);
  ASSERT_TRUE(before);
  ASSERT_TRUE(clip::write_param(changed, clip::LayerScope::all(), target, *before + 0.25f));
  r.gui(C::ReplaceClip{changed, 0});
  r.p->undo_history->finalize_open();
  ASSERT_EQ(r.p->undo_history->undo_steps().size(), 2u);
  EXPECT_EQ(r.p->undo_subject(r.p->undo_history->undo_steps().back()), "Edit Y Osc Pulse Width");
}

TEST(UndoCapture, DeletingAPlayedClipKeepsItsPlacementsForUndo) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  r.p->timeline_clips = {{1, a, 1, 0, 10, 0, 0, {}}, {2, a, 1, 20, 10, 0, 0, {}}, {3, a, 2, 0, 10, 0, 0, {}}};
  r.gui(C::DeleteClip{a});
  r.p->undo_history->finalize_open();
  EXPECT_EQ(deltas(r.p->undo_history->undo_steps().back())[0].timeline_clips.size(), 3u);
  EXPECT_TRUE(r.p->timeline_clips.empty());
  // Meanwhile another placement took group 1 from frame 5.
  r.p->timeline_clips.push_back({9, 77, 1, 5, 10, 0, 0, {}});
  r.send(C::Undo{});
  ASSERT_NE(r.p->find_clip(a), nullptr);
  std::vector<std::uint64_t> ids;
  for (const auto& t : r.p->timeline_clips) ids.push_back(t.id);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{9, 2, 3}));
}

TEST(UndoApply, UndoingADeletionWhoseCellWasTakenReinsertsAtTheFirstFreeSlot) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  r.place(1, 0);
  r.select(0, 0);
  r.gui(C::DeleteClip{a});
  r.send(C::Undo{});
  r.send(C::Redo{});
  EXPECT_EQ(r.p->find_clip(a), nullptr);
  const auto intruder = r.place(0, 0);
  r.send(C::Undo{});
  ASSERT_NE(r.p->find_clip(a), nullptr);
  EXPECT_EQ(r.clip(intruder).row, 0u);
  const GridCell moved{r.clip(a).column, r.clip(a).row};
  EXPECT_NE(moved, (GridCell{0, 0}));
  EXPECT_EQ(r.p->selected_cell, moved);
  EXPECT_EQ(r.p->undo_notice->message(), "Undo Delete Clip");
}

TEST(UndoApply, OutputGroupStepsTellWhetherOutputStopsWhileADacIsArmed) {
  for (bool armed : {false, true}) {
    rt::testing::ClipRig r;
    const auto a = r.place(0, 0);
    const auto group = r.p->output_groups->add_group();
    rt::OutputGroupPayload payload;
    payload.before = r.p->output_groups->undo_snapshot_group(group);
    payload.after = payload.before;
    payload.after.assignment = rt::output_group::Assignment{5, a};
    r.p->output_groups->restore_undo_snapshot(payload.after);
    if (armed) r.rig.dacs->arming = {quorvexia::runtime::dac::DacArmingState{"dac", std::nullopt, true, {}}};
    const auto revision = r.p->project_revision;
    r.p->apply_undo_entry(rt::UndoEntry{{}, {}, payload, rt::UndoSubject::AssignOutput}, false);
    EXPECT_FALSE(r.p->output_groups->assignment(group));
    EXPECT_EQ(r.p->undo_notice->message(), armed ? "Undo Assign \u2192 \"Output 1\" \u2014 output stopped"
                                                 : "Undo Assign \u2192 \"Output 1\"");
    EXPECT_EQ(r.p->project_revision, revision);  // only live state changed
  }
}

TEST(UndoApply, CueAndTimelineStepsRestoreTheirStateAndSelection) {
  rt::testing::ClipRig r;
  r.place(0, 0);
  rt::CuePayload cue;
  (void)cue.after.add_list("Show");
  r.p->cues = cue.after;
  r.p->apply_undo_entry(
      rt::UndoEntry{rt::UndoSelection{GridCell{0, 0}, {}}, {}, cue, rt::UndoSubject::AddCueList}, false);
  EXPECT_TRUE(r.p->cues.lists.empty());
  EXPECT_EQ(r.p->selected_cell, (GridCell{0, 0}));

  rt::TimelinePayload timeline;
  timeline.after.markers = {{2, 30, "b", {}}, {1, 10, "a", {}}};
  r.p->timeline_markers = {{7, 5, "other", {}}};
  r.p->apply_undo_entry(rt::UndoEntry{{}, {}, timeline, rt::UndoSubject::AddMarkers}, true);
  ASSERT_EQ(r.p->timeline_markers.size(), 3u);
  EXPECT_EQ(r.p->timeline_markers[0].id, 7u);  // untouched by the step
  EXPECT_EQ(r.p->timeline_markers[1].id, 1u);  // sorted by frame
  EXPECT_FALSE(r.p->selected_cell);
  r.p->apply_undo_entry(rt::UndoEntry{{}, {}, timeline, rt::UndoSubject::AddMarkers}, false);
  EXPECT_EQ(r.p->timeline_markers.size(), 1u);
}

TEST(UndoLabels, NoticesAndParameterNames) {
  EXPECT_EQ((rt::UndoNotice{"Edit Fade", true, rt::OutputChange::None}.message()), "Redo Edit Fade");
  EXPECT_EQ((rt::UndoNotice{"Assign Output", false, rt::OutputChange::Resumed}.message()),
            "Undo Assign Output \u2014 output resumed");
  // Tokens are snake case: "osc_pulse_width" reads "Osc Pulse Width".
  const auto pulse_width = rt::parameter_from_token("osc_pulse_width");
  ASSERT_TRUE(pulse_width);
  EXPECT_EQ(rt::param_display(clip::OwnerKind::YOscillator, *pulse_width), "Y Osc Pulse Width");
  EXPECT_EQ(rt::param_display(clip::OwnerKind::Color, *pulse_width), "Osc Pulse Width");
  const auto speed = static_cast<clip::ParameterType>(6);
  EXPECT_EQ(rt::param_display(clip::OwnerKind::Dotter, speed), "Dotter Speed");
  EXPECT_EQ(rt::param_display(clip::OwnerKind::ShapePhasor, speed), "Shape Speed");
  EXPECT_EQ(rt::param_display(clip::OwnerKind::XPhasor, speed), "Speed");
}

TEST(UndoLabels, LayerStepsNameTheirLayer) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  r.gui(C::AddLayer{a, clip::InputMode::Ndi, clip::LayerType::Simple});
  r.p->undo_history->finalize_open();
  EXPECT_EQ(r.p->undo_subject(r.p->undo_history->undo_steps().back()), "Add Layer \"Video Input 2\"");
  r.gui(C::DeleteLayer{a, r.clip(a).layers[0].id});
  r.p->undo_history->finalize_open();
  EXPECT_EQ(r.p->undo_subject(r.p->undo_history->undo_steps().back()), "Delete Layer \"Layer 1\"");
}

}  // namespace undo_apply_test

namespace undo_apply_test {

TEST(UndoLabels, TheStateCarriesTheNextLabelsAndTheNotice) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  auto s = r.p->build_state();
  EXPECT_FALSE(s.undo_label);
  r.gui(C::MoveClip{a, 0, 1});
  s = r.p->build_state();
  EXPECT_EQ(s.undo_label, "Move Clip");  // the open step is the next undone
  r.send(C::Undo{});
  s = r.p->build_state();
  EXPECT_FALSE(s.undo_label);
  EXPECT_EQ(s.redo_label, "Move Clip");
  ASSERT_TRUE(s.undo_notice);
  EXPECT_EQ(s.undo_notice->message(), "Undo Move Clip");
}

}  // namespace undo_apply_test

namespace undo_apply_test {

rt::ClipEdit rename(std::uint64_t layer, std::string name) {
  return rt::ClipEdit{
      clip::ClipEdit::Layer{layer, clip::LayerEdit{clip::LayerEdit::SetName{std::move(name)}}}};
}

TEST(UndoCapture, EditBatchesMergeWithinAGestureExceptAcrossStructuralEdits) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  const auto layer = r.clip(a).layers[0].id;
  r.gui(C::ApplyClipEdits{a, {rename(layer, "One")}, 0}, 5);
  r.gui(C::ApplyClipEdits{a, {rename(layer, "Two")}, 0}, 5);
  EXPECT_TRUE(r.p->undo_history->undo_steps().empty());  // still open
  const rt::ClipEdit add_noise{clip::ClipEdit::Modulation{
      clip::ModulationEdit{clip::ModulationEdit::AddModulator{{clip::NoiseParams{}}}}}};
  r.gui(C::ApplyClipEdits{a, {add_noise}, 0}, 5);
  EXPECT_EQ(r.p->undo_history->undo_steps().size(), 2u);  // the renames, then the new modulator alone
  EXPECT_EQ(r.p->undo_history->open_entry(), nullptr);
  r.gui(C::ApplyClipEdits{a, {rename(layer, "Three")}, 0}, 5);
  r.p->undo_history->finalize_open();
  const auto& steps = r.p->undo_history->undo_steps();
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(r.p->undo_subject(steps[0]), "Rename Layer \"Two\"");
  EXPECT_EQ(steps[1].subject, rt::UndoSubject::EditClip);
  EXPECT_EQ(r.p->undo_subject(steps[2]), "Rename Layer \"Three\"");

  r.send(C::Undo{});
  r.send(C::Undo{});
  r.send(C::Undo{});
  EXPECT_EQ(r.clip(a).layers[0].name, "Layer 1");
  EXPECT_TRUE(r.clip(a).modulation.modulators.empty());
}

TEST(UndoCapture, ABatchThatChangesNothingRecordsNothing) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  r.gui(C::ApplyClipEdits{a, {rename(r.clip(a).layers[0].id, "Layer 1")}, 0});
  r.gui(C::ApplyClipEdits{a, {rename(999, "Missing")}, 0});
  r.p->undo_history->finalize_open();
  EXPECT_TRUE(r.p->undo_history->undo_steps().empty());
}

}  // namespace undo_apply_test
