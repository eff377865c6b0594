// Control target labels as the learn window and the OSC log show them.

#include <gtest/gtest.h>

#include "runtime/control/format.hpp"

namespace control_format_test {

namespace clip = quorvexia::engine::clip;
using namespace quorvexia::runtime;
using clip::OwnerKind;
using clip::ParameterType;

TEST(ControlTargetLabel, ByVariant) {
  using namespace target;
  const auto hue = ModulationTarget{clip::ParameterOwner::of(OwnerKind::Color), ParameterType::ColorHue};
  const auto hit = ModulationTarget{clip::ParameterOwner::modulator(clip::ModulatorType::Envelope, 2),
                                    ParameterType::EnvelopeHit};
  struct Case {
    ControlTarget target;
    const char* label;
  };
  const Case cases[] = {
      {OutputGroupFx{0, FxParam{2, "hue"}}, "Group 1 FX 3 hue"},
      {SelectedClipLayer{4, hue}, "Color Hue"},
      {SelectedClip{hue}, "Color Hue"},
      {OutputGroupFxRecall{1, FxRecall{0, "rate", FxRecallValue::sync_rate(SyncRate::Bpm3x)}},
       "Group 2 FX 1 rate \u2192 3\u00d7bpm"},
      {SelectedOutputGroupFxRecall{FxRecall{1, "color", FxRecallValue::rgb(0, 10, 255)}},
       "Selected Group FX 2 color \u2192 #000AFF"},
      {Cue{CueParam::go_to(0)}, "Cue #1"},
      {Cue{CueParam{CueAction::PlayPause, 0}}, "Cue Play/Pause"},
      {SelectedClip{hit}, "Env 2 Hit"},
      {SelectedClip{
           ModulationTarget{clip::ParameterOwner::of(OwnerKind::Shape), ParameterType::Shape3DDepth}},
       "Shape Depth"},
      {ClipLayer{0, LayerParam::Opacity}, "Layer 1 Opacity"},
      {GlobalOutput{GlobalOutputParam::Blackout}, "Blackout"},
      {OutputGroup{1, OutputGroupParam::SelectClip}, "Group 2 Select Clip"},
      {SelectedOutputGroup{OutputGroupParam::Send}, "Selected Group Send"},
      {OutputGroupFxByPreset{0, FxPresetParam{FxPresetShort::ScalePulse, "amount"}},
       "Group 1 FX Scale Pulse amount"},
      {SelectedOutputGroupFx{FxParam{0, "rate"}}, "Selected Group FX 1 rate"},
      {ClipCell{0, 4}, "Clip R1 C5"},
      {ClipCellOutputGroup{1, 2, 0}, "Clip R2 C3 to Group 1"},
      {Bpm{BpmParam::Resync}, "BPM Resync"},
      {Macro{5}, "Macros Link 6"},
      {Timecode{TimecodeParam::Mute}, "Timecode Mute Audio"},
      {BankShift{BankShiftDirection::Right}, "Bank Right"},
      {BankShiftEncoder{BankShiftAxis::Vertical}, "Bank Vertical"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_target(c.target), c.label) << to_string(c.target);
}

TEST(ControlTargetLabel, PartsAndRecallValues) {
  EXPECT_EQ(format_owner(clip::ParameterOwner::modulator(clip::ModulatorType::Oscillator, 1)),
            "Oscillator 1");
  EXPECT_EQ(format_owner(clip::ParameterOwner::of(OwnerKind::DotColor)), "Dot Color");
  EXPECT_EQ(format_param(ParameterType::OscCycles), "Cycles");
  EXPECT_EQ(format_param(ParameterType::DrawExplode), "Explode");
  EXPECT_EQ(format_param(ParameterType::ShapeRoseN), "Petals");
  EXPECT_EQ(format_param(ParameterType::NoiseSyncAcrossLasers), "Sync Across Lasers");
  EXPECT_EQ(format_fx_recall_value(FxRecallValue::rgb(255, 128, 0)), "#FF8000");
  EXPECT_EQ(format_fx_recall_value(FxRecallValue::sync_rate(SyncRate::BpmDiv32)), "bpm/32");
  EXPECT_EQ(format_timecode_param(TimecodeParam::SkipBack), "Timecode Skip Back");
}

}  // namespace control_format_test
