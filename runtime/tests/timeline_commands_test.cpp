// Timeline edits, timeline playback and the clip loop, timecode commands and
// effect overrides from lanes, on a pipeline with a plain timeline engine.
#include <gtest/gtest.h>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/param_metadata.hpp"
#include "engine/graph/presets/view.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/command/timecode_command.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/fx_overrides.hpp"
#include "runtime/pipeline/handlers/timecode_commands.hpp"
#include "runtime/pipeline/handlers/timeline_edits.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/timeline_playback.hpp"
#include "support/audio_clip.hpp"
#include "support/fake_timeline_manager.hpp"
#include "support/pipeline_fakes.hpp"
#include "support/show_fakes.hpp"

namespace timeline_commands_test {

using namespace quorvexia::runtime;
using namespace quorvexia::runtime::testing;
namespace engine = quorvexia::engine;
using TE = TimelineEdit;

struct TimelineRig {
  PipelineRig rig;
  std::unique_ptr<Pipeline> p = rig.build();
  std::shared_ptr<FakeSurfaces> surfaces = std::make_shared<FakeSurfaces>();

  TimelineRig() {
    p->show.timeline_manager = std::make_unique<FakeTimelineManager>();
    p->show.cue_manager = std::make_unique<FakeCueManager>();
    p->show.surfaces = surfaces;
    std::vector<output_group::OutputGroup> groups(2);
    groups[0].id = 1;
    groups[1].id = 2;
    engine::fx::EffectInstance fx;
    fx.id = "fx1";
    fx.controls.push_back(
        engine::fx::EffectControl::new_scalar("size", "Size", 1, "size", 10.0f, 0.0f, 5.0f));
    fx.controls.push_back(engine::fx::EffectControl::new_switch("on", "On", 1, "on", false));
    fx.controls.push_back(engine::fx::EffectControl::new_color("tint", "Tint", 1, "tint", {1, 1, 1}));
    groups[0].effect_chain.effects.push_back(fx);
    *p->output_groups = output_group::OutputGroupManager::from_groups(groups, {});
    engine::clip::Clip clip;
    clip.id = 100;
    p->clips.push_back(clip);
    p->timeline_clips.push_back({7, 100, 1, 1000, 101, 0, 0, std::nullopt});
  }
  std::expected<void, ControlError> check(TE::Variant v) {
    return validate_timeline_edit(*p, TE(std::move(v)));
  }
  void edit(TE::Variant v) { apply_timeline_edit(*p, TE(std::move(v))); }
  void timecode(TimecodeCommand::Variant v) { handle_timecode_command(*p, TimecodeCommand{std::move(v)}); }
};

std::string refusal(const std::expected<void, ControlError>& r) {
  return r ? std::string("ok") : r.error().message;
}

TEST(TimelineEdits, ValidationNamesWhatNoLongerExists) {
  TimelineRig r;
  r.edit(TE::AddMarker{50});
  EXPECT_EQ(refusal(r.check(TE::AddMarker{50})), "timeline edit target no longer exists");
  EXPECT_EQ(refusal(r.check(TE::AddMarkers{{{"a", 60}, {"b", 50}}})),
            "timeline edit target no longer exists");
  EXPECT_EQ(refusal(r.check(TE::AddClip{100, 1, 0, 10, 0, 0, std::nullopt})), "ok");
  EXPECT_EQ(refusal(r.check(TE::AddClip{999, 1, 0, 10, 0, 0, std::nullopt})),
            "timeline edit target no longer exists");
  EXPECT_EQ(refusal(r.check(TE::RemoveKeyframes{})), "ok");
  const engine::AutomationTarget macro6{engine::AutomationTarget::OutputGroupMacro{1, 6}};
  const engine::AutomationTarget size{engine::AutomationTarget::OutputGroupFxControl{1, "fx1", "size"}};
  EXPECT_EQ(refusal(r.check(TE::EnsureKeyframe{macro6, 0, 0.5f})), "timeline edit target no longer exists");
  EXPECT_EQ(refusal(r.check(TE::EnsureKeyframe{size, 0, 0.5f})), "ok");
  EXPECT_EQ(refusal(r.check(TE::EnsureColorKeyframe{size, 0, {1, 0, 0}})),
            "timeline edit target no longer exists");
  r.p->timeline_clips.push_back({8, 100, 1, 2000, 100, 0, 0, std::nullopt});
  EXPECT_EQ(refusal(r.check(TE::MoveClips{{{8, 1050, std::nullopt}}})),
            "timeline edit target no longer exists");
}

TEST(TimelineEdits, FadesAreHeldToHalfTheClip) {
  TimelineRig r;
  r.edit(TE::SetClipFade{7, 80, 80});
  EXPECT_EQ(r.p->timeline_clips[0].fade_in_frames, 50u);
  EXPECT_EQ(r.p->timeline_clips[0].fade_out_frames, 50u);
}

TEST(TimelineEdits, AudioTrimsAndMovesOutsideTheFrameRangeAreRefused) {
  TimelineRig r;
  r.p->audio_clips.push_back(audio_clip(3, "a.wav", 0, 100, 0, 500));
  EXPECT_EQ(refusal(r.check(TE::TrimAudioClip{3, 0, 0, 0})), "audio frame window is not representable");
  EXPECT_EQ(refusal(r.check(TE::TrimAudioClip{3, 0, 400, 101})), "trim exceeds source duration");
  EXPECT_EQ(refusal(r.check(TE::TrimAudioClip{3, 0, 400, 100})), "ok");
  EXPECT_EQ(refusal(r.check(TE::MoveAudioClip{3, UINT64_MAX - 99})),
            "audio frame window is not representable");
  EXPECT_EQ(refusal(r.check(TE::RemoveAudioClip{4})), "audio clip no longer exists");
  EXPECT_EQ(refusal(r.check(TE::AddAudioClip{"b.wav", 18446744073709551495u})), "ok");
  EXPECT_EQ(refusal(r.check(TE::AddAudioClip{"b.wav", 18446744073709551496u})),
            "audio frame window is not representable");
}

TEST(TimelineEdits, TempoPointBoundsAndTheFirstPointAdoptsTheTimelineTempo) {
  TimelineRig r;
  r.edit(TE::AddTempoPoint{0, 128.0});
  EXPECT_EQ(r.p->bpm_source, engine::BpmSource::Timeline);
  EXPECT_TRUE(r.p->show.timeline.use_bpm_grid);
  ASSERT_TRUE(r.p->show.tempo_adoption);
  EXPECT_EQ(r.p->show.tempo_adoption->sequence, 1u);
  EXPECT_EQ(r.p->show.tempo_adoption->bpm, 128.0);
  r.edit(TE::AddTempoPoint{100, 90.0});  // the timeline had points: no second adoption
  EXPECT_EQ(r.p->show.tempo_adoption->sequence, 1u);
  const auto id = r.p->tempo_points[0].id;
  r.edit(TE::SetTempoPointBpm{id, 19.9});
  r.edit(TE::SetTempoPointBpm{id, 300.1});
  EXPECT_EQ(r.p->tempo_points[0].bpm, 128.0);
  EXPECT_EQ(refusal(r.check(TE::MoveTempoPoint{id, 0})), "ok");
  EXPECT_EQ(refusal(r.check(TE::MoveTempoPoint{id, 100})), "timeline edit target no longer exists");
}

TEST(ClipLoop, RefusedUnderExternalTimecodeAndReturnsToWhereTheTimelineWas) {
  TimelineRig r;
  r.p->show.timecode.set_source(engine::TimecodeSource::Smpte);
  r.timecode(TimecodeCommand::StartClipLoop{7});
  EXPECT_FALSE(r.p->show.clip_loop);
  r.p->show.timecode.set_source(engine::TimecodeSource::Internal);

  r.timecode(TimecodeCommand::Play{});
  r.p->show.timecode.frames = 1200;
  r.timecode(TimecodeCommand::StartClipLoop{7});
  ASSERT_TRUE(r.p->show.clip_loop);
  EXPECT_EQ(r.p->show.timecode.frames, 1000u);
  EXPECT_EQ(r.p->show.timecode.loop_range, (std::pair<std::uint64_t, std::uint64_t>{1000, 1101}));
  r.timecode(TimecodeCommand::EndClipLoop{});
  EXPECT_EQ(r.p->show.timecode.frames, 1200u);
  EXPECT_EQ(r.p->show.timecode.state, quorvexia::sync::TransportState::Stopped);
  EXPECT_FALSE(r.p->show.timecode.loop_range);
}

TEST(ClipLoop, FromTheCuesTakesOverAndASeekOutsideDropsIt) {
  TimelineRig r;
  r.p->show.active_controller = ActiveController::Cues;
  r.timecode(TimecodeCommand::StartClipLoop{7});
  EXPECT_EQ(r.p->show.active_controller, ActiveController::Timeline);
  EXPECT_TRUE(r.p->show.timecode.playing());
  r.timecode(TimecodeCommand::Seek{{1050, engine::FrameRate::Fps30NonDrop}});
  EXPECT_TRUE(r.p->show.clip_loop);
  r.surfaces->taken();
  r.timecode(TimecodeCommand::Seek{{5000, engine::FrameRate::Fps30NonDrop}});
  EXPECT_FALSE(r.p->show.clip_loop);
  EXPECT_EQ(r.p->show.timecode.frames, 5000u);
  EXPECT_EQ(r.p->show.active_controller, ActiveController::Timeline);
  EXPECT_EQ(r.surfaces->taken(), (std::vector<std::string>{"timecode", "timecode"}));
}

TEST(TimecodeCommands, SkipSecondsRoundsToAtLeastOneFrame) {
  EXPECT_EQ(skip_seconds_frames(0.001f, engine::FrameRate::Fps25), 1);
  EXPECT_EQ(skip_seconds_frames(-2.0f, engine::FrameRate::Fps24), -48);
  EXPECT_EQ(skip_seconds_frames(1.0f, engine::FrameRate::Fps2997DropFrame), 30);
  TimelineRig r;
  const auto revision = r.p->project_revision;
  r.timecode(TimecodeCommand::SetLoop{true});
  r.timecode(TimecodeCommand::SetLoop{true});
  EXPECT_EQ(r.p->project_revision, revision + 1);
}

TEST(TimelinePlayback, AutomationScalesIntoTheControlRangeAndLeftControlsReturn) {
  TimelineRig r;
  auto scaled = resolve_fx_scalar_override(*r.p->output_groups, 1, "fx1", "size", 0.25f);
  ASSERT_TRUE(scaled);
  EXPECT_FLOAT_EQ(scaled->second, 2.5f);
  EXPECT_EQ(resolve_fx_scalar_override(*r.p->output_groups, 1, "fx1", "on", 1.7f)->second, 1.0f);
  EXPECT_FALSE(resolve_fx_scalar_override(*r.p->output_groups, 1, "fx1", "tint", 0.5f));

  const engine::AutomationTarget size{engine::AutomationTarget::OutputGroupFxControl{1, "fx1", "size"}};
  const engine::AutomationTarget opacity{engine::AutomationTarget::OutputGroupOpacity{1}};
  r.edit(TE::EnsureKeyframe{size, 0, 0.25f});
  r.edit(TE::EnsureKeyframe{opacity, 0, 1.5f});
  r.timecode(TimecodeCommand::Play{});
  r.p->show.timecode.frames = 1050;
  apply_timeline(*r.p);
  EXPECT_EQ(r.p->output_groups->assignment(1)->second, 100u);
  const FxKey key{1, "fx1", "size"};
  EXPECT_FLOAT_EQ(r.p->show.fx_scalar_overrides.at(key), 2.5f);
  EXPECT_EQ(r.p->show.group_opacity_overrides.at(1), 1.0f);

  r.p->show.timeline_preview_groups.insert(1);  // a manual preview gets no automation
  apply_timeline(*r.p);
  EXPECT_FALSE(r.p->show.fx_scalar_overrides.contains(key));
  EXPECT_FALSE(r.p->show.group_opacity_overrides.contains(1));
}

struct AutomatedClip final : ClipRuntime {
  void set_automation_overrides(const ClipAutomation& o) override { overrides = o; }
  void clear_automation_overrides() override {
    overrides.reset();
    ++clears;
  }
  std::optional<ClipAutomation> overrides;
  int clears = 0;
};

TEST(TimelinePlayback, ClipParameterAndMacroLanesReachTheGroupsClipAndAFadingClipKeepsItsOwn) {
  namespace clip = engine::clip;
  TimelineRig r;
  auto& p = *r.p;
  clip::Clip shown = clip_at(100, 0, 0);
  const std::uint64_t layer = shown.layers.front().id;
  const clip::ModulationTarget rotation{clip::ParameterOwner::of(clip::OwnerKind::Transform),
                                        clip::ParameterType::Rotation};
  const auto owner = engine::graph::macro_owner_from(rotation.owner, shown.modulation);
  ASSERT_TRUE(owner);
  const auto rotation_macro = clip::MacroTarget::param(*owner, clip::ParameterType::Rotation);
  clip::MacroParam driven;
  driven.target = rotation_macro;
  driven.range = {0.0f, 360.0f};
  driven.layer_id = layer;
  shown.macros.links[0].params.push_back(driven);
  p.clips[0] = shown;
  p.selected_cell = clip::GridCell{0, 0};
  std::map<std::uint64_t, AutomatedClip*> handlers;
  for (std::uint64_t id : {100u, 200u, 300u}) {
    auto h = std::make_unique<AutomatedClip>();
    handlers[id] = h.get();
    p.clip_handlers.emplace(id, std::move(h));
  }

  const engine::AutomationTarget param{engine::AutomationTarget::OutputGroupClipParam{1, rotation}};
  const engine::AutomationTarget macro{engine::AutomationTarget::OutputGroupMacro{1, 0}};
  r.edit(TE::EnsureKeyframe{param, 0, 0.25f});
  r.edit(TE::EnsureKeyframe{macro, 0, 0.5f});
  r.timecode(TimecodeCommand::Play{});
  p.show.timecode.frames = 1050;
  // Group 2 is previewed by hand and crossfades from clip 300 to 400.
  p.show.timeline_preview_groups.insert(2);
  p.output_groups->set_group_clip_with_timeline_opacity(2, 300, 1.0f);
  ASSERT_TRUE(p.output_groups->start_clip_transition(2, 400, 10, engine::BlendMode::Fade,
                                                    output_group::FadeSource::Direct));
  apply_timeline(p);

  const auto meta = clip::metadata(clip::ParameterType::Rotation);
  const auto& set = handlers[100]->overrides;
  ASSERT_TRUE(set);
  EXPECT_FLOAT_EQ(set->all_layers.at(rotation_macro), meta.min + 0.25f * (meta.max - meta.min));
  EXPECT_FLOAT_EQ(set->layers.at(layer).at(rotation_macro), 180.0f);
  EXPECT_EQ(p.show.active_automation.overrides.size(), 2u) << "the selected clip shows both";
  EXPECT_EQ(handlers[200]->clears, 1) << "a clip without lanes returns to its own values";
  EXPECT_EQ(handlers[300]->clears, 0) << "the clip fading out keeps what it had";

  p.automation_lanes.clear();
  apply_timeline(p);
  EXPECT_FALSE(handlers[100]->overrides);
  EXPECT_TRUE(p.show.active_automation.overrides.empty());
}

}  // namespace timeline_commands_test
