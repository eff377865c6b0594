// The tick's controller phases on a scripted cue engine and explicit
// instants: cue playback and the groups it steers, fades held by a paused
// cue list, and the clip loop kept in step with its timeline clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/tick_sequence.hpp"
#include "support/output_fakes.hpp"
#include "support/pipeline_fakes.hpp"
#include "support/show_fakes.hpp"

namespace tick_controllers_test {

namespace engine = quorvexia::engine;
namespace output_group = quorvexia::runtime::output_group;
using quorvexia::dac::Instant;
using quorvexia::runtime::ActiveController;
using quorvexia::runtime::ClipLoop;
using quorvexia::runtime::CueGroupUpdate;
using quorvexia::runtime::CuePlayback;
using quorvexia::runtime::Pipeline;
using quorvexia::runtime::PipelineTick;
using quorvexia::runtime::testing::FakeBroker;
using quorvexia::runtime::testing::FakeCueManager;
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
    p->output_groups = output_group::OutputGroupManager::from_groups({group}, {1});
    for (std::uint64_t id : {100u, 101u}) p->clips.push_back(quorvexia::runtime::testing::clip_at(id, 0, id));
    t0 = rig.clock->now();
    p->last_tick_at = t0;
    p->last_midi_refresh_at = t0;
  }
  void tick(Instant at) { p->services.tick->tick_at(*p, at); }
  std::optional<std::uint64_t> group_clip() const {
    const auto a = p->output_groups.assignment(1);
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
    r.p->output_groups.set_group_clip_with_fade_source(1, 101, 0, 0, output_group::FadeSource::Cue);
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
    r.p->output_groups.set_group_clip_with_fade_source(1, 100, 10, 0, output_group::FadeSource::Cue);
    const auto before = r.p->output_groups.opacity_tween(1);
    ASSERT_TRUE(before);
    r.tick(r.t0 + 16ms);
    const auto after = r.p->output_groups.opacity_tween(1);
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
      {"group removed", [](Pipeline& p) { p.output_groups.remove_group(1); }, false},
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
    r->p->output_groups.set_group_clip_with_fade_source(1, 100, 10, 0, output_group::FadeSource::Cue);
  }
  inside.tick_at_frame(120);
  outside.tick_at_frame(170);

  const auto& in = inside.p->show;
  EXPECT_EQ(in.timecode.loop_range, (std::pair<std::uint64_t, std::uint64_t>{100, 160}));
  EXPECT_EQ(in.timecode.frames, 120u);
  EXPECT_EQ(in.timecode.subframe, 0.25);
  EXPECT_TRUE(inside.p->output_groups.opacity_tween(1));

  const auto& out = outside.p->show;
  EXPECT_TRUE(out.clip_loop);
  EXPECT_EQ(out.timecode.loop_range, (std::pair<std::uint64_t, std::uint64_t>{100, 160}));
  EXPECT_EQ(out.timecode.frames, 100u);
  EXPECT_EQ(out.timecode.subframe, 0.0);
  EXPECT_EQ(outside.broker->invalidations, inside.broker->invalidations + 1)
      << "queued recording frames are stale, once: the move back is no timecode jump of its own";
  EXPECT_FALSE(outside.p->output_groups.opacity_tween(1)) << "tweens cleared";
  EXPECT_TRUE(out.timeline_preview_groups.empty());
}

}  // namespace tick_controllers_test
