// Undo of cue, timeline and output-group steps against the show's engines:
// the running cue kept across a restore and its feedback, the controller in
// charge putting its clips back on a restored group, tempo points settled
// around points the step never knew, the start tempo, audio clips decoded
// again, the adoption of the timeline's tempo switched back and forth; and
// the grid operations' cue and timeline-loop bookkeeping.
#include <gtest/gtest.h>

#include "runtime/audio_track/decode_pool.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/audio_clips.hpp"
#include "runtime/pipeline/handlers/clip_ops.hpp"
#include "runtime/pipeline/handlers/cue_commands.hpp"
#include "runtime/pipeline/handlers/output_group_commands.hpp"
#include "runtime/pipeline/handlers/timecode_commands.hpp"
#include "runtime/pipeline/handlers/ui_edits.hpp"
#include "runtime/pipeline/undo/slices.hpp"
#include "runtime/timeline_editor/tempo_points.hpp"
#include "support/audio_clip.hpp"
#include "support/fake_timeline_manager.hpp"
#include "support/pipeline_fakes.hpp"
#include "support/show_fakes.hpp"

namespace undo_slices_test {

namespace rt = quorvexia::runtime;
namespace engine = quorvexia::engine;
using rt::testing::FakeCueManager;
using rt::testing::FakeSurfaces;
using rt::testing::FakeTimelineManager;

struct RecordingDecodes final : rt::AudioDecodeService {
  std::vector<rt::AudioDecodeJob> jobs;
  bool submit(rt::AudioDecodeJob job) override {
    jobs.push_back(std::move(job));
    return true;
  }
};

// A show with one output group, four clips, a cue list whose cue i puts clip
// 100 + i on the group, a scripted cue engine, a plain timeline engine and
// recording controllers.
struct ShowRig {
  rt::testing::PipelineRig rig;
  std::unique_ptr<rt::Pipeline> p = rig.build();
  FakeCueManager* cues = nullptr;
  FakeTimelineManager* timeline = nullptr;
  std::shared_ptr<FakeSurfaces> surfaces = std::make_shared<FakeSurfaces>();
  std::shared_ptr<RecordingDecodes> decodes = std::make_shared<RecordingDecodes>();

  ShowRig() {
    auto cue_manager = std::make_unique<FakeCueManager>();
    cues = cue_manager.get();
    p->show.cue_manager = std::move(cue_manager);
    auto timeline_manager = std::make_unique<FakeTimelineManager>();
    timeline = timeline_manager.get();
    p->show.timeline_manager = std::move(timeline_manager);
    p->show.surfaces = surfaces;
    p->show.audio.decoder = decodes;
    surfaces->mappings = {
        {"ctl", std::nullopt, 10, false, false, rt::FeedbackControl::CuePlayPause},
        {"ctl", std::nullopt, 11, false, false, rt::FeedbackControl::CueStop},
        {"ctl", std::nullopt, 12, false, false, rt::FeedbackControl::CueLoop},
    };
    rt::output_group::OutputGroup group;
    group.id = 1;
    group.name = "Main";
    *p->output_groups = rt::output_group::OutputGroupManager::from_groups({group}, {});
    for (std::uint64_t i = 0; i < 4; ++i) p->clips.push_back(rt::testing::clip_at(100 + i, 0, i));
    const auto list = *p->cues.add_list("Show");
    for (std::size_t i = 0; i < 3; ++i) {
      (void)p->cues.list(list)->add_cue();
      p->cues.list(list)->set_output_group_clip(i, 1, 100 + i);
    }
  }
  void play_cue(std::size_t index) {
    cues->activate_internal(p->cues, index, 120.0f);
    cues->state = rt::CuePlayback::Playing;
    rt::apply_cue_assignments(*p);
  }
  std::optional<std::uint64_t> group_clip() const {
    auto a = p->output_groups->assignment(1);
    return a ? std::optional(a->second) : std::nullopt;
  }
  void apply(rt::UndoPayload payload, bool redo) {
    p->apply_undo_entry(rt::UndoEntry{{}, {}, std::move(payload), rt::UndoSubject::EditClip}, redo);
  }
  void undo() { p->handle_command(rt::PipelineCommand::from(rt::ClipCommand{rt::ClipCommand::Undo{}})); }
  void redo() { p->handle_command(rt::PipelineCommand::from(rt::ClipCommand{rt::ClipCommand::Redo{}})); }
};

std::vector<std::pair<std::uint64_t, std::uint64_t>> frames_by_id(
    const std::vector<engine::TempoPoint>& points) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  for (const auto& t : points) out.emplace_back(t.id, t.frame);
  return out;
}

TEST(TempoPoints, SettlingMovesCollidingPointsToTheNextFreeFrame) {
  using Frames = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  struct Case {
    std::vector<engine::TempoPoint> points;
    std::vector<std::uint64_t> giving_way;
    Frames expected;  // (id, frame) in list order
  };
  const std::vector<Case> cases = {
      {{{2, 100, 90}, {1, 100, 120}}, {}, {{1, 100}, {2, 101}}},
      {{{1, 100, 90}, {2, 100, 90}, {3, 101, 90}}, {}, {{1, 100}, {2, 101}, {3, 102}}},
      {{{1, 100, 90}, {2, 100, 90}}, {1}, {{2, 100}, {1, 101}}},
      {{{5, 50, 90}, {3, 10, 90}}, {}, {{3, 10}, {5, 50}}},
      {{{1, UINT64_MAX, 90}, {2, UINT64_MAX, 90}}, {}, {{1, UINT64_MAX}, {2, UINT64_MAX}}},  // nowhere to go
  };
  for (const auto& c : cases) {
    auto points = c.points;
    rt::settle_tempo_points(points, c.giving_way);
    EXPECT_EQ(frames_by_id(points), c.expected);
  }
}

TEST(TimelineUndo, RestoredTempoPointsGiveWayAndTheStartTempoChangesOnlyWithTheStep) {
  ShowRig r;
  rt::TimelinePayload removed_point;
  removed_point.before.tempo_points = {{1, 100, 128.0}};
  r.p->tempo_points = {{2, 100, 90.0}};  // added after the step, on the same frame
  r.timeline->calls.clear();
  r.apply(removed_point, false);
  EXPECT_EQ(frames_by_id(r.p->tempo_points),
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{2, 100}, {1, 101}}));
  EXPECT_EQ(r.timeline->calls, (std::vector<std::string>{"recount ids"}));

  struct Case {
    double before, after, now;
    bool redo;
    double expected;
  };
  for (const auto& c : std::vector<Case>{{120, 128, 128, false, 120},
                                         {120, 128, 120, true, 128},
                                         {120, 120, 140, false, 140},  // the step kept it: left alone
                                         {120, 120, 140, true, 140}}) {
    rt::TimelinePayload step;
    step.before.start_bpm = c.before;
    step.after.start_bpm = c.after;
    r.p->show.timeline.start_bpm = c.now;
    r.apply(step, c.redo);
    EXPECT_EQ(r.p->show.timeline.start_bpm, c.expected);
  }
}

TEST(TimelineUndo, AudioClipsBroughtBackAreDecodedAgainAndKeepTheirTrim) {
  ShowRig r;
  const engine::AudioClip trimmed = rt::testing::audio_clip(1, "a.wav", 0, 300, 60, 900);
  const engine::AudioClip whole =
      rt::testing::audio_clip(2, "b.wav", 1000, 120, 0, 120);  // taken before its media came
  engine::AudioClip kept = rt::testing::audio_clip(3, "c.wav", 5000, 900, 0, 900);
  r.p->audio_clips = {kept};
  r.p->show.audio.decoded[3] = std::make_shared<const rt::DecodedAudio>();
  rt::TimelinePayload removal;
  removal.before.audio_clips = {trimmed, whole, kept};
  kept.volume = 0.5f;
  removal.after.audio_clips = {kept};
  r.apply(removal, false);

  ASSERT_EQ(r.p->audio_clips.size(), 3u);
  EXPECT_EQ(r.p->audio_clips[0].volume, 1.0f);  // present on both sides: updated
  ASSERT_EQ(r.decodes->jobs.size(), 2u);
  EXPECT_EQ(r.decodes->jobs[0].clip.id, 1u);
  EXPECT_EQ(r.decodes->jobs[1].clip.id, 2u);
  for (const auto& job : r.decodes->jobs) {
    rt::AudioDecodeResult result{job.clip, std::make_shared<const rt::DecodedAudio>(),
                                 std::make_shared<const rt::WaveformData>(), job.generation};
    result.clip.source_total_frames = 900;
    (void)r.p->show.audio.results_sender.send(std::move(result));
  }
  rt::receive_audio_decodes(*r.p);
  EXPECT_EQ(rt::find_audio_clip(*r.p, 1)->duration_frames, 300u);  // the trim stays
  EXPECT_EQ(rt::find_audio_clip(*r.p, 2)->duration_frames, 900u);  // the whole source

  r.apply(removal, true);
  ASSERT_EQ(r.p->audio_clips.size(), 1u);
  EXPECT_EQ(r.p->audio_clips[0].volume, 0.5f);
  EXPECT_FALSE(r.p->show.audio.decoded.contains(1));
  EXPECT_FALSE(r.p->show.audio.decoded.contains(2));
}

TEST(TimelineUndo, TheTempoAdoptedByAStepIsSwitchedOffAndOnAgain) {
  for (bool source_changed_since : {false, true}) {
    ShowRig r;
    r.p->bpm_source = engine::BpmSource::Internal;
    rt::handle_timeline_edit_ui(*r.p, rt::TimelineEdit(rt::TimelineEdit::AddTempoPoint{0, 128.0}),
                                std::nullopt);
    ASSERT_EQ(r.p->bpm_source, engine::BpmSource::Timeline);
    ASSERT_TRUE(r.p->show.tempo_adoption);
    if (source_changed_since) rt::set_bpm_source(*r.p, engine::BpmSource::MidiClock);

    r.undo();
    EXPECT_TRUE(r.p->tempo_points.empty());
    EXPECT_FALSE(r.p->show.timeline.use_bpm_grid);
    EXPECT_FALSE(r.p->show.tempo_adoption);
    EXPECT_EQ(r.p->bpm_source,
              source_changed_since ? engine::BpmSource::MidiClock : engine::BpmSource::Internal);

    r.redo();
    ASSERT_EQ(r.p->tempo_points.size(), 1u);
    EXPECT_TRUE(r.p->show.timeline.use_bpm_grid);
    EXPECT_EQ(r.p->bpm_source,
              source_changed_since ? engine::BpmSource::MidiClock : engine::BpmSource::Timeline);
    ASSERT_TRUE(r.p->show.tempo_adoption);
    EXPECT_EQ(r.p->show.tempo_adoption->sequence, 1u);
    EXPECT_EQ(r.p->show.tempo_adoption->bpm, 128.0);
    EXPECT_EQ(r.p->show.tempo_adoption->previous_source, engine::BpmSource::Internal);
  }
}

// A reader remembers the last adoption number it acted on: an adoption made
// after undo took the earlier one back is numbered past every earlier one.
TEST(TimelineUndo, AnAdoptionAfterUndoIsNumberedPastEveryEarlierOne) {
  ShowRig r;
  r.p->bpm_source = engine::BpmSource::Internal;
  const auto adopt = [&] {
    rt::handle_timeline_edit_ui(*r.p, rt::TimelineEdit(rt::TimelineEdit::AddTempoPoint{0, 128.0}),
                                std::nullopt);
    EXPECT_TRUE(r.p->show.tempo_adoption);
    return r.p->show.tempo_adoption ? r.p->show.tempo_adoption->sequence : 0;
  };
  std::uint64_t highest = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::uint64_t sequence = adopt();
    EXPECT_GT(sequence, highest);
    highest = sequence;
    r.undo();
    EXPECT_FALSE(r.p->show.tempo_adoption);
    if (round == 1) {  // redo brings the same notice back, under its own number
      r.redo();
      ASSERT_TRUE(r.p->show.tempo_adoption);
      EXPECT_EQ(r.p->show.tempo_adoption->sequence, highest);
      r.undo();
    }
  }
}

TEST(TimelineUndo, TheSnapshotCarriesTheAdoptionAndTheStartTempo) {
  ShowRig r;
  r.p->show.timeline.start_bpm = 97.0;
  r.p->show.tempo_adoption = rt::TempoAdoptionNotice{4, 128.0, true, engine::BpmSource::Link};
  const auto s = rt::TimelineSlice{}.snapshot(*r.p);
  EXPECT_EQ(s.start_bpm, 97.0);
  EXPECT_EQ(s.tempo_adoption, (engine::TempoAdoptionRecord{4, engine::BpmSource::Link, true}));
}

TEST(CueUndo, TheRunningCueFollowsItsIdAndTheControllersHearThePlayback) {
  ShowRig r;
  r.play_cue(1);
  rt::CuePayload reorder;
  reorder.before = r.p->cues;
  r.p->cues.active_list()->reorder_cue(1, 0);  // the step moved the running cue to the front
  reorder.after = r.p->cues;
  r.cues->current_index = 0;
  r.p->output_groups->clear_all_assignments();
  r.surfaces->taken();

  r.apply(reorder, false);
  EXPECT_EQ(r.p->cues, reorder.before);
  EXPECT_EQ(r.cues->current_index, 1u);
  EXPECT_EQ(r.cues->state, rt::CuePlayback::Playing);
  EXPECT_EQ(r.group_clip(), 101u);  // the cue's group updates applied
  EXPECT_EQ(r.surfaces->taken(), (std::vector<std::string>{"osc cue 1", "cc ctl 0 10 127", "cc ctl 0 11 0",
                                                           "osc loop false", "cc ctl 0 12 0"}));

  // A step that removed the running cue's list stops playback.
  rt::CuePayload removal;
  removal.before = r.p->cues;
  r.apply(removal, true);
  EXPECT_TRUE(r.p->cues.lists.empty());
  EXPECT_EQ(r.cues->state, rt::CuePlayback::Stopped);
  EXPECT_EQ(r.surfaces->taken(), (std::vector<std::string>{"osc cue 0", "cc ctl 0 10 0", "cc ctl 0 11 127",
                                                           "osc loop false", "cc ctl 0 12 0"}));
}

TEST(OutputGroupUndo, APlayingCuePutsItsClipBackOnTheRestoredGroup) {
  for (bool playing : {true, false}) {
    ShowRig r;
    r.play_cue(0);
    if (!playing) r.cues->state = rt::CuePlayback::Paused;
    rt::OutputGroupPayload cleared;
    cleared.before = r.p->output_groups->undo_snapshot_group(1);
    r.p->output_groups->clear_all_assignments();
    cleared.after = r.p->output_groups->undo_snapshot_group(1);
    r.cues->calls.clear();
    r.apply(cleared, true);
    EXPECT_EQ(r.group_clip(), playing ? std::optional<std::uint64_t>(100) : std::nullopt);
    EXPECT_EQ(r.cues->calls, playing ? std::vector<std::string>{"reassert 0"} : std::vector<std::string>{});
  }
}

TEST(OutputGroupRouting, TheCurrentCueAssignsItsGroupsAgainAfterARoutingChange) {
  for (bool current : {true, false}) {
    ShowRig r;
    r.play_cue(2);
    if (!current) r.cues->stop(r.p->cues);
    r.p->output_groups->clear_all_assignments();
    rt::handlers::refresh_routing_assignments(*r.p);
    EXPECT_EQ(r.group_clip(), current ? std::optional<std::uint64_t>(102) : std::nullopt);
  }
}

TEST(ClipOps, DeletingAClipACueAssignsQueuesTheCurrentCueAgain) {
  struct Case {
    std::uint64_t deleted;
    bool reasserted;
  };
  for (const auto& c : std::vector<Case>{{102, true}, {103, false}}) {
    ShowRig r;
    r.play_cue(0);
    r.cues->calls.clear();
    const auto revision = r.p->project_revision;
    ASSERT_TRUE(rt::handle_delete_clip(*r.p, c.deleted));
    EXPECT_EQ(r.cues->calls,
              c.reasserted ? std::vector<std::string>{"reassert 0"} : std::vector<std::string>{});
    EXPECT_EQ(r.p->project_revision, revision + (c.reasserted ? 1 : 0));
    EXPECT_EQ(r.cues->updates.has_value(), c.reasserted);
  }
}

TEST(ClipOps, SelectingACellKeepsTheLoopedTimelineClipOnlyWithItsGridClip) {
  struct Case {
    std::uint64_t remembered;
    std::uint64_t column;  // row 0; column 9 is empty
    bool kept;
  };
  for (const auto& c : std::vector<Case>{{9, 1, true}, {9, 2, false}, {9, 9, false}, {42, 1, false}}) {
    ShowRig r;
    r.p->timeline_clips = {{9, 101, 1, 0, 100, 0, 0, std::nullopt}};
    r.p->show.loop_clip_item = c.remembered;
    rt::handle_select_position(*r.p, 0, c.column);
    EXPECT_EQ(r.p->show.loop_clip_item.has_value(), c.kept) << c.remembered << " at column " << c.column;
  }
}

}  // namespace undo_slices_test
