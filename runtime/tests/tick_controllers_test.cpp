// The tick's controller phases on scripted cue and timeline engines and
// explicit instants: cue playback and the groups it steers, fades held by a
// paused cue list, the clip loop kept in step with its timeline clip, the
// timeline and its manual previews, the timecode lock of clip handlers, and
// the timeline's tempo.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "engine/clip/model/clip.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/cue_commands.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/show_tempo.hpp"
#include "runtime/pipeline/tick/tick_sequence.hpp"
#include "runtime/pipeline/tick/timeline_tempo.hpp"
#include "support/fake_timeline_manager.hpp"
#include "support/output_fakes.hpp"
#include "support/pipeline_fakes.hpp"
#include "support/show_fakes.hpp"
#include "testing/alloc_counter.hpp"

namespace tick_controllers_test {

namespace engine = quorvexia::engine;
namespace output_group = quorvexia::runtime::output_group;
using quorvexia::dac::Instant;
using quorvexia::runtime::ActiveController;
using quorvexia::runtime::ClipLoop;
using quorvexia::runtime::ClipRuntime;
using quorvexia::runtime::CueGroupUpdate;
using quorvexia::runtime::CuePlayback;
using quorvexia::runtime::Pipeline;
using quorvexia::runtime::PipelineTick;
using quorvexia::runtime::testing::FakeBroker;
using quorvexia::runtime::testing::FakeCueManager;
using quorvexia::runtime::testing::FakeTimelineManager;
using quorvexia::runtime::testing::PipelineRig;
using quorvexia::sync::TransportState;
using namespace std::chrono_literals;

// Group 1 shows on laser 1; clips 100 and 101 exist; the cue engine is a
// fake the test scripts.
struct Rig {
  Rig() {
    auto s = rig.services();
    auto b = std::make_unique<FakeBroker>();
    broker = b.get();
    s.raster_broker = std::move(b);
    s.tick = std::make_unique<PipelineTick>();
    p = Pipeline::with_services({}, std::move(s));
    auto manager = std::make_unique<FakeCueManager>();
    cues = manager.get();
    p->show.cue_manager = std::move(manager);
    output_group::OutputGroup group;
    group.id = 1;
    group.laser_ids = {1};
    *p->output_groups = output_group::OutputGroupManager::from_groups({group}, {1});
    for (std::uint64_t id : {100u, 101u}) p->clips.push_back(quorvexia::runtime::testing::clip_at(id, 0, id));
    t0 = rig.clock->now();
    p->last_tick_at = t0;
    p->last_midi_refresh_at = t0;
  }
  void tick(Instant at) { p->services.tick->tick_at(*p, at); }
  std::optional<std::uint64_t> group_clip() const {
    const auto a = p->output_groups->assignment(1);
    return a ? std::optional(a->second) : std::nullopt;
  }

  PipelineRig rig;
  FakeBroker* broker = nullptr;
  FakeCueManager* cues = nullptr;
  std::unique_ptr<Pipeline> p;
  Instant t0;
};

CueGroupUpdate show_on_group_1(std::uint64_t clip) { return {clip, 1, 0.0f, 0.0f, false, std::nullopt}; }

TEST(TickCues, WhatTheCueTickActivatesReachesTheLasersInTheSameTick) {
  Rig r;
  r.p->show.active_controller = ActiveController::Cues;
  r.cues->state = CuePlayback::Playing;
  r.cues->on_tick = [](FakeCueManager& m) { m.updates = std::vector{show_on_group_1(100)}; };
  r.tick(r.t0 + 16ms);
  ASSERT_EQ(r.cues->ticks.size(), 1u);
  EXPECT_FLOAT_EQ(r.cues->ticks[0].first, 0.016f);
  EXPECT_EQ(r.cues->ticks[0].second, 120.0f) << "the show's tempo";
  EXPECT_EQ(r.p->tick.laser_clip_assignments.at(1), 100u) << "applied before the lasers' clips are picked";

  r.cues->on_tick = nullptr;
  r.tick(r.t0 + 16ms);
  EXPECT_EQ(r.cues->ticks.back().first, 0.0f) << "no time passed";
  r.tick(r.t0 + 10ms);
  EXPECT_EQ(r.cues->ticks.back().first, 0.0f) << "an earlier instant counts as no time, not as negative";
}

TEST(TickCues, PlaybackEndingInsideTheTickStopsTheCuesOnceOtherwiseTheUpdatesApply) {
  struct Case {
    ActiveController controller;
    CuePlayback before, after;
    bool ticked, stopped;
  };
  const Case cases[] = {
      {ActiveController::Cues, CuePlayback::Playing, CuePlayback::Stopped, true, true},
      {ActiveController::Cues, CuePlayback::Paused, CuePlayback::Stopped, true, true},
      {ActiveController::Cues, CuePlayback::Paused, CuePlayback::Paused, true, false},
      {ActiveController::Cues, CuePlayback::Stopped, CuePlayback::Stopped, true, false},
      {ActiveController::Timeline, CuePlayback::Playing, CuePlayback::Stopped, false, false},
      {ActiveController::None, CuePlayback::Playing, CuePlayback::Stopped, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.controller) << " " << static_cast<int>(c.before)
                                      << "->" << static_cast<int>(c.after));
    Rig r;
    r.p->show.active_controller = c.controller;
    r.p->output_groups->set_group_clip_with_fade_source(1, 101, 0, 0, output_group::FadeSource::Cue);
    r.cues->state = c.before;
    r.cues->on_tick = [&](FakeCueManager& m) {
      m.state = c.after;
      m.updates = std::vector{show_on_group_1(100)};
    };
    r.tick(r.t0 + 16ms);
    EXPECT_EQ(r.cues->ticks.size(), c.ticked ? 1u : 0u);
    EXPECT_EQ(std::count(r.cues->calls.begin(), r.cues->calls.end(), "stop"), c.stopped ? 1 : 0);
    if (c.stopped) {
      EXPECT_EQ(r.p->show.active_controller, ActiveController::None);
      EXPECT_EQ(r.group_clip(), std::nullopt) << "the stop clears the groups";
    } else if (c.ticked) {
      EXPECT_EQ(r.group_clip(), 100u);
      EXPECT_EQ(r.p->show.active_controller, ActiveController::Cues);
    } else {
      EXPECT_EQ(r.group_clip(), 101u) << "cues that do not drive the groups leave them";
    }
  }
}

TEST(TickCues, APausedCueListHoldsTheFadesItsCuesStarted) {
  for (const CuePlayback playback : {CuePlayback::Paused, CuePlayback::Playing}) {
    Rig r;
    r.p->show.active_controller = ActiveController::Cues;
    r.cues->state = playback;
    r.p->output_groups->set_group_clip_with_fade_source(1, 100, 10, 0, output_group::FadeSource::Cue);
    const auto before = r.p->output_groups->opacity_tween(1);
    ASSERT_TRUE(before);
    r.tick(r.t0 + 16ms);
    const auto after = r.p->output_groups->opacity_tween(1);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->remaining, playback == CuePlayback::Paused ? before->remaining : before->remaining - 1)
        << static_cast<int>(playback);
  }
}

// Timeline clip 5 plays clip 100 on group 1 over frames [100, 150) and is
// looped from the timeline.
struct LoopRig : Rig {
  LoopRig() {
    auto& s = p->show;
    s.active_controller = ActiveController::Timeline;
    p->timeline_clips.push_back({5, 100, 1, 100, 50, 0, 0, std::nullopt});
    s.clip_loop = ClipLoop{ClipLoop::Origin::FromTimeline, 40, 5};
    s.timecode.state = TransportState::Playing;
    s.timecode.loop_range = {{100, 150}};
    s.timeline_preview_groups.insert(1);
  }
  // The clock has seen the tick's instant, so only the loop moves it.
  void tick_at_frame(std::uint64_t frame) {
    auto& clock = p->show.timecode;
    clock.frames = frame;
    clock.subframe = 0.25;
    clock.last_tick = t0 + 16ms;
    tick(t0 + 16ms);
  }
};

TEST(TickClipLoop, ALoopEndsWhenItsClipOrGroupIsGoneOrTheClockFollowsExternalTimecode) {
  struct Case {
    const char* what;
    std::function<void(Pipeline&)> change;
    bool still_playing;
  };
  const Case cases[] = {
      {"clock follows LTC", [](Pipeline& p) { p.show.timecode.set_source(engine::TimecodeSource::Smpte); },
       true},
      {"clip deleted", [](Pipeline& p) { p.timeline_clips.clear(); }, false},
      {"clip of no length", [](Pipeline& p) { p.timeline_clips[0].duration_frames = 0; }, false},
      {"group removed", [](Pipeline& p) { p.output_groups->remove_group(1); }, false},
  };
  for (const Case& c : cases) {
    LoopRig r;
    c.change(*r.p);
    r.tick_at_frame(120);
    const auto& s = r.p->show;
    EXPECT_FALSE(s.clip_loop) << c.what;
    EXPECT_FALSE(s.timecode.loop_range) << c.what;
    EXPECT_EQ(s.timecode.playing(), c.still_playing) << c.what;
    EXPECT_EQ(s.timecode.frames, 120u) << c.what << ": the position stays";
  }
}

TEST(TickClipLoop, TheLoopRegionFollowsItsClipAndAPositionOutsideGoesBackToItsStart) {
  LoopRig inside, outside;
  for (LoopRig* r : {&inside, &outside}) {
    r->p->timeline_clips[0].duration_frames = 60;  // trimmed since the loop began
    r->p->output_groups->set_group_clip_with_fade_source(1, 100, 10, 0, output_group::FadeSource::Cue);
  }
  inside.tick_at_frame(120);
  outside.tick_at_frame(170);

  const auto& in = inside.p->show;
  EXPECT_EQ(in.timecode.loop_range, (std::pair<std::uint64_t, std::uint64_t>{100, 160}));
  EXPECT_EQ(in.timecode.frames, 120u);
  EXPECT_EQ(in.timecode.subframe, 0.25);
  EXPECT_TRUE(inside.p->output_groups->opacity_tween(1));

  const auto& out = outside.p->show;
  EXPECT_TRUE(out.clip_loop);
  EXPECT_EQ(out.timecode.loop_range, (std::pair<std::uint64_t, std::uint64_t>{100, 160}));
  EXPECT_EQ(out.timecode.frames, 100u);
  EXPECT_EQ(out.timecode.subframe, 0.0);
  EXPECT_EQ(outside.broker->invalidations, inside.broker->invalidations + 1)
      << "queued recording frames are stale, once: the move back is no timecode jump of its own";
  EXPECT_FALSE(outside.p->output_groups->opacity_tween(1)) << "tweens cleared";
  EXPECT_TRUE(out.timeline_preview_groups.empty());
}

TEST(TickTimeline, TheTimelineDrivesItsGroupsInTheTickSaveThoseUnderAManualPreview) {
  struct Case {
    TransportState state;
    std::uint64_t frame;
    bool preview_kept;
  };
  for (const Case c : {Case{TransportState::Paused, 40, true}, Case{TransportState::Paused, 41, false},
                       Case{TransportState::Playing, 40, false}}) {
    Rig r;
    auto& s = r.p->show;
    s.timeline_manager = std::make_unique<FakeTimelineManager>();
    s.active_controller = ActiveController::Timeline;
    r.p->timeline_clips.push_back({5, 100, 1, 0, 100, 0, 0, std::nullopt});
    r.p->output_groups->set_group_clip_with_fade_source(1, 101, 0, 0, output_group::FadeSource::Direct);
    s.timeline_preview_groups.insert(1);
    s.timeline_preview_position = 40;
    s.timecode.state = c.state;
    s.timecode.frames = c.frame;
    s.timecode.last_tick = r.t0 + 16ms;
    r.tick(r.t0 + 16ms);
    EXPECT_EQ(s.timeline_preview_groups.size(), c.preview_kept ? 1u : 0u) << c.frame;
    EXPECT_EQ(r.p->tick.laser_clip_assignments.at(1), c.preview_kept ? 101u : 100u)
        << "the timeline's clip reaches the laser in the tick that returned the group";
  }
}

// Records every lock the tick hands it.
struct LockedClip final : ClipRuntime {
  struct Lock {
    bool locked;
    double frames, fps, seconds;
  };
  explicit LockedClip(std::shared_ptr<std::vector<Lock>> log) : log(std::move(log)) {}
  void set_timecode_lock(bool locked, double frames, double fps, double seconds) override {
    log->push_back({locked, frames, fps, seconds});
  }
  std::shared_ptr<std::vector<Lock>> log;
};

TEST(TickTimeline, ClipsUnderThePlayheadAndTheClipsTheyTakeOverFromAreLockedToTheTimecode) {
  // Frames: clip 100 on [50, 100); clip 101 takes over at 100 with a 20-frame
  // transition; clip 102 plays on group 2 on [105, 115); clip 103 is never
  // under the playhead.
  struct Case {
    const char* what;
    std::uint64_t frame;
    bool lock_on;
    ActiveController controller;
    bool also_100_on_group_2;
    std::map<std::uint64_t, double> locked;  // clip -> offset
  };
  const Case cases[] = {
      {"inside the transition",
       110,
       true,
       ActiveController::Timeline,
       false,
       {{100, 60}, {101, 10}, {102, 5}}},
      {"transition over", 120, true, ActiveController::Timeline, false, {{101, 20}}},
      {"a clip locked twice keeps its first offset",
       110,
       true,
       ActiveController::Timeline,
       true,
       {{100, 5}, {101, 10}, {102, 5}}},
      {"lock off", 110, false, ActiveController::Timeline, false, {}},
      {"cues drive the groups", 110, true, ActiveController::Cues, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    auto& s = r.p->show;
    s.timeline.lock_clip_playback = c.lock_on;
    s.active_controller = c.controller;
    s.timecode.frames = c.frame;
    auto& clips = r.p->timeline_clips;
    clips.push_back({1, 100, 1, 50, 50, 0, 0, std::nullopt});
    clips.push_back({2, 101, 1, 100, 50, 20, 0, engine::ClipTransition::fade()});
    clips.push_back({3, 102, 2, 105, 10, 0, 0, std::nullopt});
    clips.push_back({4, 103, 2, 300, 10, 0, 0, std::nullopt});
    if (c.also_100_on_group_2) clips.insert(clips.begin(), {5, 100, 2, 105, 10, 0, 0, std::nullopt});
    std::map<std::uint64_t, std::shared_ptr<std::vector<LockedClip::Lock>>> logs;
    for (std::uint64_t id : {100u, 101u, 102u, 103u}) {
      logs[id] = std::make_shared<std::vector<LockedClip::Lock>>();
      r.p->clip_handlers[id] = std::make_unique<LockedClip>(logs[id]);
    }
    r.tick(r.t0 + 16ms);

    std::set<std::uint64_t> expected_set;
    for (const auto& [id, log] : logs) {
      ASSERT_EQ(log->size(), 1u) << "every handler hears once per tick: " << id;
      const LockedClip::Lock& lock = log->front();
      const auto want = c.locked.find(id);
      EXPECT_EQ(lock.locked, want != c.locked.end()) << id;
      if (want != c.locked.end()) {
        EXPECT_EQ(lock.frames, want->second) << id;
        expected_set.insert(id);
      }
      EXPECT_EQ(lock.fps, 30.0);
      EXPECT_DOUBLE_EQ(lock.seconds, 0.016) << "since the pipeline's clock origin";
    }
    const auto& locked = r.p->tick.timeline_locked_clips;
    EXPECT_EQ(std::set<std::uint64_t>(locked.begin(), locked.end()), expected_set);
  }
}

// The timeline's tempo: the grid at the clock's position (start tempo 120,
// a tempo point of 90 BPM from frame 0; 30 fps) becomes the override.
struct TempoRig : Rig {
  TempoRig() {
    p->bpm_source = engine::BpmSource::Timeline;
    p->tempo_points.push_back({1, 0, 90.0});
    p->show.active_controller = ActiveController::Timeline;
  }
  // The clock stands at `frame` for this tick; only the test moves it.
  double beat_at(Instant at, std::uint64_t frame) {
    auto& clock = p->show.timecode;
    clock.frames = frame;
    clock.subframe = 0.0;
    clock.last_tick = at;
    tick(at);
    const auto& o = p->show.tempo_override;
    EXPECT_TRUE(o && o->started == at);
    EXPECT_EQ(o ? o->bpm : 0.0, 90.0);
    return o ? o->beat_offset : -1.0;
  }
};

TEST(TickTimelineTempo, WhilePlayingTheBeatRunsOnBetweenTimecodeFramesForAtMostOneFrame) {
  TempoRig r;
  r.p->show.timecode.state = TransportState::Playing;
  const Instant t = r.t0 + 1s;
  EXPECT_DOUBLE_EQ(r.beat_at(t, 300), 15.0) << "10 s at 90 BPM";
  EXPECT_DOUBLE_EQ(r.beat_at(t + 10ms, 300), 15.015) << "the same frame, 10 ms later";
  EXPECT_DOUBLE_EQ(r.beat_at(t + 500ms, 300), 15.0 + 1.5 / 30.0) << "never more than one frame ahead";
  EXPECT_DOUBLE_EQ(r.beat_at(t + 510ms, 301), 301.0 / 30.0 * 1.5) << "a new frame is the grid's beat again";
  EXPECT_EQ(quorvexia::runtime::effective_bpm(*r.p), 90.0f);
}

TEST(TickTimelineTempo, WhileNotPlayingTheBeatFreeRunsFromWhereTheClockWasLastMoved) {
  TempoRig r;
  r.p->show.timecode.state = TransportState::Paused;
  const Instant t = r.t0 + 1s;
  EXPECT_DOUBLE_EQ(r.beat_at(t, 300), 15.0);
  EXPECT_DOUBLE_EQ(r.beat_at(t + 2s, 300), 18.0) << "two seconds at 90 BPM";
  EXPECT_DOUBLE_EQ(r.beat_at(t + 3s, 600), 30.0) << "a seek re-anchors";
  EXPECT_DOUBLE_EQ(r.beat_at(t + 5s, 600), 33.0);

  // Cues take the groups: the beat runs on from where the timeline left it,
  // not from the grid where the clock now stands.
  quorvexia::runtime::set_active_controller(*r.p, ActiveController::Cues);
  EXPECT_FALSE(r.p->show.tempo_override);
  EXPECT_DOUBLE_EQ(r.beat_at(t + 7s, 900), 36.0);
  EXPECT_DOUBLE_EQ(r.beat_at(t + 8s, 900), 37.5);

  // Another controller change lets go: the next tick anchors on the grid.
  quorvexia::runtime::set_active_controller(*r.p, ActiveController::None);
  EXPECT_DOUBLE_EQ(r.beat_at(t + 9s, 900), 45.0);

  r.p->bpm_source = engine::BpmSource::Internal;
  r.tick(t + 10s);
  EXPECT_FALSE(r.p->show.tempo_override) << "only the timeline as tempo source overrides";
}

// The tempo map is kept between ticks: built once while nothing it is built
// from changes, so a steady tick allocates nothing, and built again as soon
// as a tempo point is added.
TEST(TickTimelineTempo, TheTempoMapIsBuiltOnlyWhenItsInputsChange) {
  TempoRig r;
  engine::AudioClip song;
  song.id = 7;
  song.start_frame = 300;
  song.duration_frames = 300;
  song.beat_grid = engine::BeatGrid{120.0, 0.0, {}};
  r.p->audio_clips.push_back(song);
  r.p->tempo_points.push_back({2, 900, 140.0});
  r.p->show.timecode.state = TransportState::Paused;
  const quorvexia::runtime::LinkSnapshot link{};
  auto& clock = r.p->show.timecode;
  const auto& tempo = r.p->show.timeline_tempo_clock;
  Instant at = r.t0 + 1s;
  quorvexia::runtime::tick_timeline_tempo(*r.p, link, at);
  const std::uint64_t builds = quorvexia::runtime::timeline_grid_builds(r.p->show);
  EXPECT_GE(builds, 1u);

  const std::uint64_t frames[] = {100, 400, 1000};
  const double bpms[] = {90.0, 120.0, 140.0};
  for (int i = 0; i < 100; ++i) {
    clock.frames = frames[i % 3];
    at += 16ms;
    const std::size_t before = quorvexia::heap::thread_allocations();
    quorvexia::runtime::tick_timeline_tempo(*r.p, link, at);
    const std::size_t made = quorvexia::heap::thread_allocations() - before;
    ASSERT_EQ(made, 0u) << "steady tick " << i;
    ASSERT_EQ(tempo.last_grid_bpm, bpms[i % 3]) << "frame " << clock.frames;
  }
  EXPECT_EQ(quorvexia::runtime::timeline_grid_builds(r.p->show), builds);

  r.p->tempo_points.push_back({3, 1200, 60.0});
  clock.frames = 1300;
  quorvexia::runtime::tick_timeline_tempo(*r.p, link, at + 16ms);
  EXPECT_EQ(tempo.last_grid_bpm, 60.0) << "the new point rules on the next tick";
  EXPECT_EQ(quorvexia::runtime::timeline_grid_builds(r.p->show), builds + 1);

  r.p->audio_clips.front().beat_grid->bpm = 100.0;
  clock.frames = 400;
  quorvexia::runtime::tick_timeline_tempo(*r.p, link, at + 32ms);
  EXPECT_EQ(tempo.last_grid_bpm, 100.0) << "an edited song grid rules on the next tick";
}

}  // namespace tick_controllers_test
