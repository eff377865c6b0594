// The control command handler: tempo, frame rate, the master DMX patch, save
// acknowledgements, cue edits counted only when they change the lists, and
// timeline settings.
#include <gtest/gtest.h>

#include "runtime/pipeline/command/control_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/control_commands.hpp"
#include "support/pipeline_fakes.hpp"
#include "support/show_fakes.hpp"

namespace control_commands_test {

using namespace quorvexia::runtime;
using namespace quorvexia::runtime::testing;
namespace engine = quorvexia::engine;
using CC = ControlCommand;

struct ControlRig {
  PipelineRig rig;
  std::unique_ptr<Pipeline> p = rig.build();
  std::shared_ptr<FakeSurfaces> surfaces = std::make_shared<FakeSurfaces>();
  ControlRig() {
    p->show.surfaces = surfaces;
    p->show.cue_manager = std::make_unique<FakeCueManager>();
    surfaces->mappings = {{"ctl", std::nullopt, 20, false, false, FeedbackControl::BpmValue}};
  }
  void run(CC::Variant v) { handle_control_command(*p, CC(std::move(v))); }
};

TEST(ControlCommands, FrameRateIsClampedAndFollowsARecordingOverride) {
  ControlRig r;
  r.run(CC::SetFps{0});
  EXPECT_EQ(r.p->frame_rate, 5u);
  r.run(CC::SetFps{500});
  EXPECT_EQ(r.p->frame_rate, 144u);
  r.p->override_fps_for_recording(30);
  r.run(CC::SetFps{50});
  EXPECT_EQ(r.p->frame_rate_before_recording, 50u);
}

TEST(ControlCommands, TempoIsClampedWithFeedbackAndTapsOnlyOnTheInternalClock) {
  ControlRig r;
  const auto revision = r.p->project_revision;
  r.run(CC::SetBpm{400.0f});
  EXPECT_EQ(r.p->show.bpm_state.bpm(), 300.0f);
  EXPECT_EQ(r.p->project_revision, revision + 1);
  EXPECT_EQ(r.surfaces->taken(), (std::vector<std::string>{"osc bpm 300", "cc ctl 0 20 127"}));
  r.run(CC::SetBpm{300.0f});
  EXPECT_EQ(r.p->project_revision, revision + 1);
  r.surfaces->taken();

  r.p->bpm_source = engine::BpmSource::Link;
  r.run(CC::TapTempo{});
  r.rig.clock->advance(std::chrono::milliseconds(500));
  r.run(CC::TapTempo{});
  EXPECT_EQ(r.p->show.bpm_state.bpm(), 300.0f);
  EXPECT_TRUE(r.surfaces->taken().empty());
}

TEST(ControlCommands, MasterPatchIsSanitisedAndCountedOnce) {
  ControlRig r;
  const auto revision = r.p->project_revision;
  r.run(CC::SetMasterDmxPatch{2, 0});
  r.run(CC::SetMasterDmxPatch{2, 0});
  EXPECT_EQ(r.p->show.master_dmx_patch.start_address, 1u);
  EXPECT_EQ(r.p->project_revision, revision + 1);
}

TEST(ControlCommands, SavesAreAcknowledgedForTheCurrentProjectOnly) {
  ControlRig r;
  r.p->project_revision = 3;
  r.run(CC::ProjectSaved{"/a.qvx", r.p->project_generation + 1, 3, 1});
  EXPECT_EQ(r.p->saved_revision, 0u);
  r.run(CC::ProjectSaved{"/a.qvx", r.p->project_generation, 2, 1});
  EXPECT_EQ(r.p->saved_revision, 2u);
  EXPECT_EQ(*r.p->show.project_path, std::optional<std::string>("/a.qvx"));
  r.run(CC::MarkSaved{});
  EXPECT_EQ(r.p->saved_revision, 3u);
}

TEST(ControlCommands, CueTransportNeverCountsAndUnchangedEditsDoNot) {
  ControlRig r;
  (void)r.p->cues.add_list("Show");
  (void)r.p->cues.active_list()->add_cue();
  const auto revision = r.p->project_revision;
  r.run(CC::Cue{make_box<CueCommand>(CueCommand::Play{})});
  r.run(CC::CueEdit{make_box<CueEdit>(CueEdit::SetCueHold{0, false})});
  r.run(CC::CueEdit{make_box<CueEdit>(CueEdit::RenameCueList{r.p->cues.lists[0].id, "Show"})});
  EXPECT_EQ(r.p->project_revision, revision);
  EXPECT_TRUE(r.p->marks.cues);
  r.run(CC::CueEdit{make_box<CueEdit>(CueEdit::SetCueHold{0, true})});
  EXPECT_EQ(r.p->project_revision, revision + 1);
}

TEST(ControlCommands, TimelineEndFramePausesOrWrapsThePlayhead) {
  ControlRig r;
  auto& clock = r.p->show.timecode;
  clock.state = quorvexia::sync::TransportState::Playing;
  clock.frames = 900;
  r.run(CC::Timeline{{TimelineControl::Kind::SetEndFrame, false, 600}});
  EXPECT_EQ(clock.frames, 600u);
  EXPECT_EQ(clock.state, quorvexia::sync::TransportState::Paused);
  r.p->show.timeline.loop_enabled = true;
  clock.state = quorvexia::sync::TransportState::Playing;
  clock.frames = 900;
  r.run(CC::Timeline{{TimelineControl::Kind::SetEndFrame, false, 500}});
  EXPECT_EQ(clock.frames, 0u);
  r.run(CC::Timeline{{TimelineControl::Kind::SetFramesPerPixel, false, 0, 0.0f}});
  EXPECT_EQ(r.p->show.timeline.frames_per_pixel, 0.01f);
}

}  // namespace control_commands_test
