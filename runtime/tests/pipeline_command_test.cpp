// The command vocabulary: project effects through every family, the GUI
// wrappers, the profile constructors and the PONK interface text.
#include <gtest/gtest.h>

#include "engine/fx/effect.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"

namespace pipeline_command_test {

using quorvexia::runtime::ClipCommand;
using quorvexia::runtime::ControlCommand;
using quorvexia::runtime::CueCommand;
using quorvexia::runtime::CueEdit;
using quorvexia::runtime::LaserCommand;
using quorvexia::runtime::make_box;
using quorvexia::runtime::OutputCommand;
using quorvexia::runtime::OutputGroupCommand;
using quorvexia::runtime::PipelineCommand;
using quorvexia::runtime::ProjectEffect;
using quorvexia::runtime::RecordingCommand;
using quorvexia::runtime::TimecodeCommand;
using quorvexia::runtime::TimelineEdit;

PipelineCommand control(ControlCommand::Variant v) {
  return PipelineCommand::control(ControlCommand{std::move(v)});
}

TEST(PipelineCommand, TrackedIsClassifiedByWhatItWrapsAtAnyDepth) {
  auto inner = PipelineCommand::from(ClipCommand{ClipCommand::DeleteClip{42}});
  auto twice = PipelineCommand::tracked(PipelineCommand::tracked(std::move(inner), 1), 2);
  EXPECT_EQ(twice.project_effect(), ProjectEffect::Edit);
  auto select = PipelineCommand::tracked(PipelineCommand::from(ClipCommand{ClipCommand::SelectClip{1}}), 3);
  EXPECT_EQ(select.project_effect(), ProjectEffect::NoEffect);
}

TEST(PipelineCommand, GuiClipCommandsAreClassifiedByVariant) {
  EXPECT_EQ(ClipCommand{ClipCommand::SelectClip{1}}.into_ui().project_effect(), ProjectEffect::NoEffect);
  EXPECT_EQ(ClipCommand{ClipCommand::Undo{}}.into_ui().project_effect(), ProjectEffect::Edit);
  EXPECT_EQ(ClipCommand{ClipCommand::SetDrawProvisional{}}.into_ui_gesture(4).project_effect(),
            ProjectEffect::NoEffect);
  EXPECT_EQ(ClipCommand{ClipCommand::ConvertLayerToDraw{}}.into_ui().project_effect(), ProjectEffect::Edit);
}

TEST(PipelineCommand, EffectsOfTheInlineFamilies) {
  struct Case {
    const char* name;
    PipelineCommand command;
    ProjectEffect effect;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, PipelineCommand c, ProjectEffect e) {
    cases.push_back({name, std::move(c), e});
  };
  add("speed",
      PipelineCommand{PipelineCommand::Output{OutputCommand{OutputCommand::SetSpeedMultiplier{2.0f}}}},
      ProjectEffect::Edit);
  add("blackout", PipelineCommand{PipelineCommand::Output{OutputCommand{OutputCommand::SetBlackout{true}}}},
      ProjectEffect::NoEffect);
  add("laser", PipelineCommand{PipelineCommand::Laser{LaserCommand{LaserCommand::AddLaser{}}}},
      ProjectEffect::NoEffect);
  add("group clip",
      PipelineCommand{
          PipelineCommand::OutputGroup{OutputGroupCommand{OutputGroupCommand::SetGroupClip{7, 1}}}},
      ProjectEffect::NoEffect);
  add("remove group",
      PipelineCommand{
          PipelineCommand::OutputGroup{OutputGroupCommand{OutputGroupCommand::RemoveOutputGroup{1}}}},
      ProjectEffect::Edit);
  add("move laser in group",
      PipelineCommand{
          PipelineCommand::OutputGroup{OutputGroupCommand{OutputGroupCommand::MoveLaserInGroup{0, 1, 1}}}},
      ProjectEffect::NoEffect);
  add("add effect", OutputGroupCommand{OutputGroupCommand::AddEffect{make_box<quorvexia::engine::fx::EffectInstance>(), 1}}.into_ui(), ProjectEffect::Edit);
  add("dmx patch",
      PipelineCommand{
          PipelineCommand::OutputGroup{OutputGroupCommand{OutputGroupCommand::SetGroupDmxPatch{{}, 1}}}},
      ProjectEffect::Edit);
  add("bpm", control(ControlCommand::SetBpm{128.0f}), ProjectEffect::Edit);
  add("tap", control(ControlCommand::TapTempo{}), ProjectEffect::Edit);
  add("fps", control(ControlCommand::SetFps{30}), ProjectEffect::NoEffect);
  add("replace project", control(ControlCommand::ReplaceProject{}), ProjectEffect::Document);
  add("mark saved", control(ControlCommand::MarkSaved{}), ProjectEffect::Document);
  add("timecode setting", control(ControlCommand::ApplyTimecodeSetting{1}), ProjectEffect::Document);
  add("noop", control(ControlCommand::Noop{}), ProjectEffect::NoEffect);
  add("cue select list",
      control(ControlCommand::Cue{make_box<CueCommand>(CueCommand{CueCommand::SelectList{3}})}),
      ProjectEffect::Edit);
  add("cue remove item",
      control(ControlCommand::Cue{make_box<CueCommand>(CueCommand{CueCommand::RemoveItem{1, 2}})}),
      ProjectEffect::Edit);
  add("cue play", control(ControlCommand::Cue{make_box<CueCommand>(CueCommand{CueCommand::Play{}})}),
      ProjectEffect::NoEffect);
  add("cue hard cut",
      control(ControlCommand::Cue{make_box<CueCommand>(CueCommand{CueCommand::SelectListHardCut{3}})}),
      ProjectEffect::NoEffect);
  add("timecode lock",
      control(ControlCommand::Timecode{TimecodeCommand{TimecodeCommand::ToggleLockClipPlayback{}}}),
      ProjectEffect::Edit);
  add("timecode loop clip",
      control(ControlCommand::Timecode{TimecodeCommand{TimecodeCommand::SetLoopClip{4}}}),
      ProjectEffect::Edit);
  add("timecode play", control(ControlCommand::Timecode{TimecodeCommand{TimecodeCommand::Play{}}}),
      ProjectEffect::NoEffect);
  using quorvexia::runtime::AudioTrackCommand;
  add("audio volume", control(ControlCommand::Audio{AudioTrackCommand{AudioTrackCommand::SetVolume{0.5f}}}),
      ProjectEffect::Edit);
  add("audio analysis",
      control(ControlCommand::Audio{AudioTrackCommand{AudioTrackCommand::SetAnalysisEnabled{}}}),
      ProjectEffect::NoEffect);
  add("cue edit", control(ControlCommand::CueEdit{make_box<CueEdit>(CueEdit{CueEdit::AddCue{}})}),
      ProjectEffect::Edit);
  add("cue edit ui", CueEdit{CueEdit::ToggleLoop{}}.into_ui(), ProjectEffect::Edit);
  add("timeline edit ui", TimelineEdit{TimelineEdit::AddMarker{5}}.into_ui_gesture(2), ProjectEffect::Edit);
  add("recording session",
      PipelineCommand{PipelineCommand::RecordingSession{
          make_box<RecordingCommand>(RecordingCommand{RecordingCommand::Stop{}}), 9}},
      ProjectEffect::NoEffect);
  for (const auto& c : cases) EXPECT_EQ(c.command.project_effect(), c.effect) << c.name;
}

TEST(PipelineCommand, GuiWrappersDifferOnlyInTheirGesture) {
  auto plain = TimelineEdit{TimelineEdit::SetClipFade{3, 10, 20}}.into_ui();
  auto gestured = TimelineEdit{TimelineEdit::SetClipFade{3, 10, 20}}.into_ui_gesture(7);
  const auto& a = std::get<PipelineCommand::TimelineEditUi>(plain.value);
  const auto& b = std::get<PipelineCommand::TimelineEditUi>(gestured.value);
  EXPECT_EQ(a.gesture, std::nullopt);
  EXPECT_EQ(b.gesture, std::optional<std::uint64_t>{7});
  const auto& fa = std::get<TimelineEdit::SetClipFade>(a.edit->value);
  const auto& fb = std::get<TimelineEdit::SetClipFade>(b.edit->value);
  EXPECT_EQ(std::tie(fa.timeline_clip_id, fa.fade_in_frames, fa.fade_out_frames),
            std::tie(fb.timeline_clip_id, fb.fade_in_frames, fb.fade_out_frames));
  EXPECT_EQ(plain.index(), quorvexia::runtime::pipeline_command_index::kTimelineEditUi);
}

TEST(PipelineCommand, ProfileConstructorsBuildTheirVariants) {
  OutputCommand::MicrosConstructor blank_after = &OutputCommand::laser_profile_blank_after_travel;
  auto c = blank_after(3, 40);
  ASSERT_EQ(c.index(), 22u);
  const auto& v = std::get<OutputCommand::SetLaserProfileBlankAfterTravel>(c.value);
  EXPECT_EQ(v.profile_id, 3u);
  EXPECT_EQ(v.micros, std::uint16_t{40});
  EXPECT_EQ(OutputCommand::laser_profile_green(1, 0.1f, 0.9f).index(), 14u);
  EXPECT_EQ(OutputCommand::laser_profile_lit_before_travel(1, 2).index(), 24u);
  EXPECT_EQ(OutputCommand::laser_profile_blue_gamma(1, 2.2f).index(), 28u);
}

TEST(PipelineCommand, PonkInterfaceTextBecomesAnAddressOrTheUnspecifiedOne) {
  using Address = std::array<std::uint8_t, 4>;
  struct Case {
    const char* text;
    Address address;
  };
  const Case cases[] = {
      {"", {0, 0, 0, 0}},          {"eth0", {0, 0, 0, 0}},      {" 192.168.1.20 ", {192, 168, 1, 20}},
      {"10.0.0.1", {10, 0, 0, 1}}, {"256.1.1.1", {0, 0, 0, 0}}, {"1.2.3", {0, 0, 0, 0}},
      {"1.2.3.4.5", {0, 0, 0, 0}}, {"1.2.3.-4", {0, 0, 0, 0}},  {"0001.2.3.4", {0, 0, 0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quorvexia::runtime::ponk_interface_address(c.text), c.address) << c.text;
}

}  // namespace pipeline_command_test
