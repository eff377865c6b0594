// Building states: shared parts handed out again until they change, laser
// setup changes counted only for real differences, recording events queued
// while the log is full, and the audio-device scan that never blocks.
#include <gtest/gtest.h>

#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "support/log_capture.hpp"
#include "support/pipeline_fakes.hpp"

namespace build_state_test {

using quorvexia::runtime::PipelineConfig;
using quorvexia::runtime::RecordingEventKind;
using quorvexia::runtime::testing::clip_at;
using quorvexia::runtime::testing::LogCapture;
using quorvexia::runtime::testing::PipelineRig;
namespace engine = quorvexia::engine;

PipelineConfig show() {
  PipelineConfig config;
  config.clips = {clip_at(1, 0, 0), clip_at(2, 0, 1)};
  engine::laser::Laser laser;
  laser.id = 1;
  laser.name = "Left";
  config.lasers = {laser};
  return config;
}

TEST(BuildState, AnUnchangedShowSharesEveryList) {
  PipelineRig rig;
  auto p = rig.build(show());
  const auto a = p->build_state();
  const auto b = p->build_state();
  EXPECT_EQ(a.clips, b.clips);
  EXPECT_EQ(a.lasers, b.lasers);
  EXPECT_EQ(a.output_groups, b.output_groups);
  EXPECT_EQ(a.laser_profiles, b.laser_profiles);
  EXPECT_EQ(a.dacs, b.dacs);
  EXPECT_EQ(a.audio_input_devices, b.audio_input_devices);
  EXPECT_EQ(a.cues, b.cues);
  EXPECT_EQ(a.timeline_clips, b.timeline_clips);
  EXPECT_EQ(a.timeline_markers, b.timeline_markers);
  EXPECT_EQ(a.tempo_points, b.tempo_points);
  EXPECT_EQ(a.automation_lanes, b.automation_lanes);
  EXPECT_EQ(a.audio_clips, b.audio_clips);
  EXPECT_EQ(a.clip_edit_receipts, b.clip_edit_receipts);
  EXPECT_EQ(a.project.clips, a.clips);
  EXPECT_EQ(rig.dacs->state_reads, 1);
  EXPECT_EQ(b.state_builds, 2u);

  p->marks.clips = true;
  const auto c = p->build_state();
  EXPECT_NE(c.clips, b.clips);
  EXPECT_EQ(c.lasers, b.lasers);
}

TEST(BuildState, LaserSetupRevisionRisesOnlyForRealChanges) {
  PipelineRig rig;
  auto p = rig.build(show());
  const auto first = p->build_state();
  // Marked changed, but equal field by field.
  p->lasers.set_laser_dac(1, std::nullopt);
  ASSERT_TRUE(p->lasers.dirty());
  const auto same = p->build_state();
  EXPECT_EQ(same.laser_setup_revision, first.laser_setup_revision);
  p->lasers.set_laser_dac(1, std::string("virtual:1"));
  const auto changed = p->build_state();
  EXPECT_EQ(changed.laser_setup_revision, first.laser_setup_revision + 1);
  EXPECT_NE(changed.lasers, first.lasers);
  EXPECT_FALSE(p->lasers.dirty());
}

TEST(BuildState, RecordingEventsWaitInTheirQueuesWhileTheLogIsFull) {
  PipelineRig rig;
  auto p = rig.build();
  for (int i = 0; i < 300; ++i) {
    p->recording_queues.statuses.emplace_back(1, RecordingEventKind{RecordingEventKind::Status{1}});
  }
  p->recording_queues.failures.emplace_back(1,
                                            RecordingEventKind{RecordingEventKind::Failed{"disk full", {}}});
  const auto s = p->build_state();
  EXPECT_EQ(s.recording_events.size(), 256u);
  EXPECT_EQ(p->recording_queues.statuses.size(), 44u);
  EXPECT_EQ(p->recording_queues.failures.size(), 1u);
  p->recording_events.acked()->store(256);
  const auto next = p->build_state();
  EXPECT_EQ(next.recording_events.size(), 45u);
  EXPECT_TRUE(p->recording_queues.statuses.empty());
  EXPECT_TRUE(p->recording_queues.failures.empty());
  EXPECT_EQ(s.recording_events.size(), 256u);  // the earlier state is unchanged
}

TEST(BuildState, ALateAudioScanIsAdoptedWithoutWaitingAndWarnedOnce) {
  LogCapture capture;
  PipelineRig rig;
  auto p = rig.build();
  p->marks.audio_rescan = true;
  p->build_state();
  ASSERT_EQ(rig.scanner->senders.size(), 1u);
  rig.clock->advance(std::chrono::seconds(2));
  p->build_state();
  rig.clock->advance(std::chrono::seconds(1));
  p->build_state();
  EXPECT_EQ(capture.count("Audio input device scan still running after 2s; continuing without it"), 1u);
  ASSERT_TRUE(rig.scanner->senders[0].try_send({"USB Audio"}));
  const auto s = p->build_state();
  EXPECT_EQ(*s.audio_input_devices, std::vector<std::string>{"USB Audio"});
  EXPECT_FALSE(p->audio_scan);
}

TEST(BuildState, TickTablesMoveIntoTheState) {
  PipelineRig rig;
  auto p = rig.build(show());
  p->laser_routing[1] = 2;
  p->laser_opacity[1] = 0.5f;
  const auto s = p->build_state();
  EXPECT_EQ(s.laser_routing->at(1), 2u);
  EXPECT_EQ(s.laser_opacity->at(1), 0.5f);
  EXPECT_TRUE(p->laser_routing.empty());
  EXPECT_TRUE(p->build_state().laser_routing->empty());
}

engine::vectorizer::PointFrame points(std::vector<engine::vectorizer::Point> list) {
  return engine::vectorizer::PointFrame(std::make_shared<const std::vector<engine::vectorizer::Point>>(std::move(list)));
}

TEST(BuildState, GroupAndClipPreviewsAreSharedUntilAFrameChanges) {
  PipelineRig rig;
  auto p = rig.build(show());
  const auto group = p->output_groups->add_group();
  ASSERT_TRUE(p->output_groups->add_laser(group, 1));
  const auto idle = p->output_groups->add_group();  // no laser, no clip
  const auto dark = p->output_groups->add_group();
  ASSERT_TRUE(p->output_groups->add_laser(dark, 2));
  p->output_groups->set_group_opacity(group, 0.5f);
  const auto line = points({{1, 255, 0, 0, -0.5f, 0, 0}, {1, 255, 0, 0, 0.5f, 0, 0}});
  const auto clip_line = points({{1, 0, 255, 0, 0, -0.5f, 0}, {1, 0, 255, 0, 0, 0.5f, 0}});
  p->tick.laser_path_frames.insert_or_assign(1, line);
  p->tick.laser_path_frames.insert_or_assign(2, points({}));  // a frame without points
  p->clip_frames.insert_or_assign(7, clip_line);

  const auto a = p->build_state();
  ASSERT_TRUE(a.group_frames && a.group_opacity && a.clip_frames);
  ASSERT_EQ(a.group_frames->size(), 1u);
  EXPECT_EQ(a.group_frames->at(group).shared(), line.shared());
  EXPECT_EQ(a.group_opacity->size(), 1u);
  EXPECT_EQ(a.group_opacity->at(group), 0.5f);
  EXPECT_FALSE(a.group_frames->contains(idle));
  EXPECT_FALSE(a.group_frames->contains(dark));
  EXPECT_EQ(a.clip_frames->at(7).shared(), clip_line.shared());

  // Nothing changed: the same maps again.
  const auto b = p->build_state();
  EXPECT_EQ(b.group_frames, a.group_frames);
  EXPECT_EQ(b.group_opacity, a.group_opacity);
  EXPECT_EQ(b.clip_frames, a.clip_frames);

  // A new frame of the laser: new group maps, the clips' map stays.
  const auto next = points({{1, 255, 0, 0, -0.4f, 0, 0}, {1, 255, 0, 0, 0.4f, 0, 0}});
  p->tick.laser_path_frames.insert_or_assign(1, next);
  const auto c = p->build_state();
  EXPECT_NE(c.group_frames, b.group_frames);
  EXPECT_EQ(c.group_frames->at(group).shared(), next.shared());
  EXPECT_EQ(c.clip_frames, b.clip_frames);

  // The preview override shows its clip's frame on its group.
  p->output_groups->set_preview_override(quorvexia::runtime::output_group::PreviewOverride{1, 7, group});
  const auto d = p->build_state();
  EXPECT_EQ(d.group_frames->at(group).shared(), clip_line.shared());

  // A new clip frame: a new clips' map.
  p->clip_frames.insert_or_assign(7, next);
  EXPECT_NE(p->build_state().clip_frames, d.clip_frames);
}

TEST(BuildState, ClockValuesAndTheMeasuredTickRate) {
  PipelineRig rig;
  auto p = rig.build();
  p->total_beats = 9.25;
  p->tick_instants.push_back(rig.clock->now());
  auto s = p->build_state();
  EXPECT_FALSE(s.measured_tick_rate);
  EXPECT_EQ(s.beat_in_bar, 1u);
  EXPECT_EQ(s.bar_in_pattern, 2u);
  EXPECT_FLOAT_EQ(s.beat_phase, 0.25f);
  EXPECT_EQ(s.selected_clip_position, 9.25);
  p->tick_instants.push_back(rig.clock->now() + std::chrono::milliseconds(500));
  p->tick_instants.push_back(rig.clock->now() + std::chrono::seconds(1));
  s = p->build_state();
  ASSERT_TRUE(s.measured_tick_rate);
  EXPECT_FLOAT_EQ(*s.measured_tick_rate, 2.0f);
}

}  // namespace build_state_test
