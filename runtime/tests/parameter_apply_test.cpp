// Parameter apply: controller values turned into pipeline commands, clip
// changes gathered per clip and batch, pending effect values read back.

#include <gtest/gtest.h>

#include <vector>

#include "engine/fx/controls.hpp"
#include "engine/tests/fx_test_support.hpp"
#include "runtime/control/parameter_apply/parameter_apply.hpp"
#include "runtime/control/values.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/cue_command.hpp"

namespace parameter_apply_test {

using namespace quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
namespace fx = quorvexia::engine::fx;
using clip::OwnerKind;
using clip::ParameterType;

// A show with one selected clip (one layer, selected) at row 0, column 0,
// and two output groups, the second with the tint effect.
struct Show {
  std::vector<clip::Clip> clips;
  std::vector<output_group::OutputGroup> groups;
  ControlStateView view;

  Show() {
    clips.push_back(*clip::Clip::make_default());
    output_group::OutputGroup a;
    a.id = 10;
    output_group::OutputGroup b;
    b.id = 11;
    auto effect = fx::test::tint_effect();
    fx::set_control_sync_rate(effect, "rate", clip::SyncRate::BpmDiv2);  // position 4
    fx::set_control_color(effect, "tint", {0.0f, 0.0f, 0.0f});
    effect.enabled = false;
    b.effect_chain.effects.push_back(effect);
    groups = {a, b};
    view.clips = clips;
    view.output_groups = groups;
    view.selected_clip_id = clips[0].id;
    view.selected_layer_id = clips[0].layers[0].id;
  }
  std::uint64_t layer() const { return clips[0].layers[0].id; }
};

ModulationTarget scale_x() {
  return ModulationTarget{clip::ParameterOwner::of(OwnerKind::Transform), ParameterType::ScaleX};
}

template <class Alt>
const Alt* group_command(const PipelineCommand& c) {
  auto* g = std::get_if<PipelineCommand::OutputGroup>(&c.value);
  return g ? std::get_if<Alt>(&g->command.value) : nullptr;
}
template <class Alt>
const Alt* clip_command(const PipelineCommand& c) {
  auto* g = std::get_if<PipelineCommand::Clip>(&c.value);
  return g ? std::get_if<Alt>(&g->command->value) : nullptr;
}
template <class Alt>
const Alt* output_command(const PipelineCommand& c) {
  auto* g = std::get_if<PipelineCommand::Output>(&c.value);
  return g ? std::get_if<Alt>(&g->command.value) : nullptr;
}
template <class Alt>
const Alt* control_command(const PipelineCommand& c) {
  auto* g = std::get_if<PipelineCommand::Control>(&c.value);
  return g ? std::get_if<Alt>(&g->command.value) : nullptr;
}

TEST(ParameterApply, OneClipReplacementPerBatchCarryingTheLastValue) {
  Show show;
  ParameterApply batch(show.view);
  const ControlTarget t = target::SelectedClip{scale_x()};
  batch.process(t, false, 0.2f);
  EXPECT_FLOAT_EQ(*batch.get_current_value(t), 0.2f);
  batch.process(t, false, 0.6f);
  EXPECT_FLOAT_EQ(*batch.get_current_value(t), 0.6f);
  auto commands = std::move(batch).finish();
  ASSERT_EQ(commands.size(), 1u);
  auto* replace = clip_command<ClipCommand::ReplaceClip>(commands[0]);
  ASSERT_TRUE(replace);
  EXPECT_EQ(replace->token, 0u);
  EXPECT_FLOAT_EQ(*get_clip_layer_value(replace->clip, show.layer(), scale_x()), 0.6f);
  // The view's clip is untouched.
  EXPECT_NE(*get_clip_layer_value(show.clips[0], show.layer(), scale_x()), 0.6f);
}

TEST(ParameterApply, SwitchParametersFlipOnPressAndSwitchAtHalfOtherwise) {
  Show show;
  const ModulationTarget over{clip::ParameterOwner::of(OwnerKind::Color), ParameterType::ColorOverride};
  ASSERT_TRUE(apply_to_clip_layer(show.clips[0], show.layer(), over, 0.7f));
  ParameterApply batch(show.view);
  EXPECT_EQ(batch.resolve_toggle_value(show.clips[0], show.layer(), over, true, 0.7f), 0.0f);
  EXPECT_EQ(batch.resolve_toggle_value(show.clips[0], show.layer(), over, false, 0.49f), 0.0f);
  EXPECT_EQ(batch.resolve_toggle_value(show.clips[0], show.layer(), over, false, 0.5f), 1.0f);
  EXPECT_EQ(batch.resolve_toggle_value(show.clips[0], show.layer(), scale_x(), true, 0.3f), 0.3f);
  batch.process(target::SelectedClip{over}, true, 0.7f);
  auto commands = std::move(batch).finish();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(
      *get_clip_layer_value(clip_command<ClipCommand::ReplaceClip>(commands[0])->clip, show.layer(), over),
      0.0f);
}

TEST(ParameterApply, ColourChannelsBuildOneColour) {
  Show show;
  ParameterApply batch(show.view);
  batch.process(target::OutputGroupFx{1, FxParam{0, "tint.r"}}, false, 1.0f);
  batch.process(target::OutputGroupFx{1, FxParam{0, "tint.green"}}, false, 0.5f);
  batch.process(target::OutputGroupFx{1, FxParam{0, "tint.b"}}, false, 0.25f);
  batch.process(target::OutputGroupFx{1, FxParam{0, "tint.alpha"}}, false, 0.25f);
  batch.process(target::OutputGroupFx{1, FxParam{0, "nothing.r"}}, false, 0.25f);
  auto commands = std::move(batch).finish();
  ASSERT_EQ(commands.size(), 3u);
  auto* last = group_command<OutputGroupCommand::SetEffectControlColor>(commands[2]);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->key, "tint");
  EXPECT_EQ(last->group, 11u);
  EXPECT_EQ(last->color, (fx::Rgb{1.0f, 0.5f, 0.25f}));
  EXPECT_EQ(group_command<OutputGroupCommand::SetEffectControlColor>(commands[0])->color,
            (fx::Rgb{1.0f, 0.0f, 0.0f}));
}

TEST(ParameterApply, SyncRateControlsStepOnlyWhenClearlyPastThePosition) {
  Show show;
  const ControlTarget rate = target::OutputGroupFx{1, FxParam{0, "rate"}};
  EXPECT_TRUE(ParameterApply::apply_one(show.view, rate, false, 0.46f).empty());
  auto moved = ParameterApply::apply_one(show.view, rate, false, 0.48f);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(group_command<OutputGroupCommand::SetEffectControlSyncRate>(moved[0])->rate, clip::SyncRate::Bpm);

  ParameterApply batch(show.view);
  EXPECT_EQ(batch.step_count(rate), 11u);
  EXPECT_FALSE(batch.step_count(target::OutputGroupFx{1, FxParam{0, "mix"}}));
  batch.process(rate, false, 1.0f);
  EXPECT_FLOAT_EQ(*batch.get_current_value(rate), 1.0f);
  const ControlTarget recall =
      target::OutputGroupFxRecall{1, FxRecall{0, "rate", FxRecallValue::sync_rate(clip::SyncRate::Bpm8x)}};
  EXPECT_EQ(batch.get_current_value(recall), 1.0f);
}

TEST(ParameterApply, EffectEnableScalarsAndRecalls) {
  Show show;
  auto enable =
      ParameterApply::apply_one(show.view, target::OutputGroupFx{1, FxParam{0, "enabled"}}, false, 0.5f);
  ASSERT_EQ(enable.size(), 1u);
  EXPECT_TRUE(group_command<OutputGroupCommand::SetEffectEnabled>(enable[0])->enabled);
  auto flip = ParameterApply::apply_one(
      show.view, target::SelectedOutputGroupFxByPreset{FxPresetParam{FxPresetShort::Colorize, "enabled"}},
      true, 0.0f);
  EXPECT_TRUE(flip.empty());  // no group selected
  show.view.selected_output_group_id = 11;
  flip = ParameterApply::apply_one(
      show.view, target::SelectedOutputGroupFxByPreset{FxPresetParam{FxPresetShort::Colorize, "enabled"}},
      true, 0.0f);
  ASSERT_EQ(flip.size(), 1u);
  EXPECT_TRUE(group_command<OutputGroupCommand::SetEffectEnabled>(flip[0])->enabled);

  // "speed" is stored with bounds 1 and 0.
  auto speed =
      ParameterApply::apply_one(show.view, target::OutputGroupFx{1, FxParam{0, "speed"}}, false, 1.5f);
  EXPECT_FLOAT_EQ(group_command<OutputGroupCommand::SetEffectControlValue>(speed[0])->value, 1.0f);

  ParameterApply batch(show.view);
  const ControlTarget red =
      target::OutputGroupFxRecall{1, FxRecall{0, "tint", FxRecallValue::rgb(255, 0, 0)}};
  EXPECT_EQ(batch.get_current_value(red), 0.0f);
  batch.process(red, false, 1.0f);  // recalls fire on a press only
  batch.process(red, true, 1.0f);
  EXPECT_EQ(batch.get_current_value(red), 1.0f);
  auto commands = std::move(batch).finish();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(group_command<OutputGroupCommand::SetEffectControlColor>(commands[0])->color,
            (fx::Rgb{1.0f, 0.0f, 0.0f}));
}

TEST(ParameterApply, BlackoutAndSpeedOncePerBatch) {
  Show show;
  auto off =
      ParameterApply::apply_one(show.view, target::GlobalOutput{GlobalOutputParam::Blackout}, false, 0.5f);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_FALSE(output_command<OutputCommand::SetBlackout>(off[0])->on);
  show.view.blackout = true;
  ParameterApply batch(show.view);
  batch.process(target::GlobalOutput{GlobalOutputParam::Blackout}, true, 0.0f);
  batch.process(target::GlobalOutput{GlobalOutputParam::Speed}, false, 0.25f);
  batch.process(target::GlobalOutput{GlobalOutputParam::Speed}, false, 0.5f);
  EXPECT_EQ(batch.get_current_value(target::GlobalOutput{GlobalOutputParam::Speed}), 0.5f);
  auto commands = std::move(batch).finish();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_FALSE(output_command<OutputCommand::SetBlackout>(commands[0])->on);
  EXPECT_EQ(output_command<OutputCommand::SetSpeedMultiplier>(commands[1])->speed, 4.0f);
  EXPECT_TRUE(
      ParameterApply::apply_one(show.view, target::BankShift{BankShiftDirection::Up}, true, 1.0f).empty());
}

TEST(ParameterApply, GroupsCellsCuesTempoAndTimecode) {
  Show show;
  auto& view = show.view;
  EXPECT_TRUE(
      ParameterApply::apply_one(view, target::SelectedOutputGroup{OutputGroupParam::Select}, true, 1.0f)
          .empty());
  auto send = ParameterApply::apply_one(view, target::OutputGroup{0, OutputGroupParam::Send}, true, 1.0f);
  EXPECT_EQ(group_command<OutputGroupCommand::SetGroupClip>(send[0])->clip_id, show.clips[0].id);
  EXPECT_EQ(group_command<OutputGroupCommand::SetGroupClip>(send[0])->group, 10u);
  auto opacity =
      ParameterApply::apply_one(view, target::OutputGroup{1, OutputGroupParam::Opacity}, false, 0.3f);
  EXPECT_EQ(group_command<OutputGroupCommand::SetGroupOpacity>(opacity[0])->opacity, 0.3f);
  EXPECT_TRUE(
      ParameterApply::apply_one(view, target::OutputGroup{2, OutputGroupParam::Clear}, true, 1.0f).empty());

  auto empty_cell = ParameterApply::apply_one(view, target::ClipCellOutputGroup{3, 3, 0}, true, 1.0f);
  ASSERT_EQ(empty_cell.size(), 1u);
  EXPECT_TRUE(clip_command<ClipCommand::SelectPosition>(empty_cell[0]));
  auto cell = ParameterApply::apply_one(view, target::ClipCellOutputGroup{0, 0, 1}, true, 1.0f);
  ASSERT_EQ(cell.size(), 2u);
  EXPECT_EQ(group_command<OutputGroupCommand::SetGroupClip>(cell[1])->group, 11u);

  auto bpm = ParameterApply::apply_one(view, target::Bpm{BpmParam::Value}, false, 0.5f);
  EXPECT_EQ(control_command<ControlCommand::SetBpm>(bpm[0])->bpm, 160.0f);
  EXPECT_TRUE(ParameterApply::apply_one(view, target::Bpm{BpmParam::Tap}, false, 1.0f).empty());

  view.cue_list_playing = true;
  EXPECT_TRUE(
      ParameterApply::apply_one(view, target::Cue{CueParam{CueAction::PlayPause, 0}}, false, 1.0f).empty());
  auto pause = ParameterApply::apply_one(view, target::Cue{CueParam{CueAction::PlayPause, 0}}, false, 0.0f);
  ASSERT_EQ(pause.size(), 1u);
  auto* cue = control_command<ControlCommand::Cue>(pause[0]);
  ASSERT_TRUE(cue);
  EXPECT_TRUE(std::holds_alternative<CueCommand::Pause>(cue->command->value));
  auto go = ParameterApply::apply_one(view, target::Cue{CueParam::go_to(2)}, true, 1.0f);
  EXPECT_EQ(std::get<CueCommand::Play>(control_command<ControlCommand::Cue>(go[0])->command->value).from, 2u);

  view.timecode_length_frames = 1000;
  auto seek = ParameterApply::apply_one(view, target::Timecode{TimecodeParam::Seek}, false, 0.2567f);
  auto* tc = control_command<ControlCommand::Timecode>(seek[0]);
  EXPECT_EQ(std::get<TimecodeCommand::Seek>(tc->command.value).position.frames, 256u);
  auto negative = ParameterApply::apply_one(view, target::Timecode{TimecodeParam::Seek}, false, -1.0f);
  EXPECT_EQ(
      std::get<TimecodeCommand::Seek>(control_command<ControlCommand::Timecode>(negative[0])->command.value)
          .position.frames,
      0u);
}

TEST(ParameterApply, MacrosAndLayers) {
  Show show;
  ParameterApply batch(show.view);
  batch.process(target::Macro{2}, false, 1.7f);
  EXPECT_EQ(batch.get_current_value(target::Macro{2}), 1.0f);
  batch.process(target::Macro{6}, false, 0.5f);
  EXPECT_FALSE(batch.get_current_value(target::Macro{6}));
  batch.process(target::ClipLayer{0, LayerParam::Opacity}, false, 0.4f);
  batch.process(target::ClipLayer{0, LayerParam::Visible}, false, 0.4f);
  batch.process(target::ClipLayer{1, LayerParam::Visible}, true, 0.4f);
  EXPECT_EQ(batch.get_current_value(target::ClipLayer{0, LayerParam::Select}), 1.0f);
  auto commands = std::move(batch).finish();
  ASSERT_EQ(commands.size(), 2u);
  auto* edits = clip_command<ClipCommand::ApplyClipEdits>(commands[0]);
  ASSERT_TRUE(edits);
  EXPECT_EQ(edits->clip_id, show.clips[0].id);
  ASSERT_EQ(edits->edits.size(), 1u);
  // The opacity is sent as it came, not clamped.
  const auto* layer_edit = std::get_if<ClipEdit::Layer>(&edits->edits[0].edit);
  ASSERT_TRUE(layer_edit);
  EXPECT_EQ(layer_edit->layer_id, show.clips[0].layers[0].id);
  EXPECT_EQ(layer_edit->op, (clip::LayerEdit{clip::LayerEdit::SetOpacity{0.4f}}));

  // A press flips the visibility the view shows.
  const bool visible = show.clips[0].layers[0].visible;
  auto flip = ParameterApply::apply_one(show.view, target::ClipLayer{0, LayerParam::Visible}, true, 0.0f);
  ASSERT_EQ(flip.size(), 1u);
  const auto& flip_edits = clip_command<ClipCommand::ApplyClipEdits>(flip[0])->edits;
  ASSERT_EQ(flip_edits.size(), 1u);
  EXPECT_EQ(std::get<ClipEdit::Layer>(flip_edits[0].edit).op,
            (clip::LayerEdit{clip::LayerEdit::SetVisibility{!visible}}));
  EXPECT_EQ(clip_command<ClipCommand::ReplaceClip>(commands[1])->clip.macros.links[2].value, 1.0f);
}

}  // namespace parameter_apply_test
