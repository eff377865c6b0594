// Building the pipeline, the default state and the state's queries, the
// warm-up retry schedule and the laser receiver's error text.
#include <gtest/gtest.h>

#include "engine/clip/model/clip.hpp"
#include "runtime/dac/arming_gate.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "support/log_capture.hpp"
#include "support/pipeline_fakes.hpp"

namespace pipeline_core_test {

using quorvexia::runtime::DacConnectionStatus;
using quorvexia::runtime::DacState;
using quorvexia::runtime::PipelineConfig;
using quorvexia::runtime::PipelineState;
using quorvexia::runtime::testing::clip_at;
using quorvexia::runtime::testing::PipelineRig;
namespace engine = quorvexia::engine;

TEST(PipelineConstruction, FrameRateIsClampedToFiveTo144) {
  struct Case {
    std::uint32_t configured;
    std::uint32_t used;
  };
  const Case cases[] = {{0, 5}, {1, 5}, {5, 5}, {60, 60}, {144, 144}, {200, 144}};
  for (const auto& c : cases) {
    PipelineRig rig;
    PipelineConfig config;
    config.frame_rate = c.configured;
    EXPECT_EQ(rig.build(std::move(config))->frame_rate, c.used) << c.configured;
  }
}

TEST(PipelineConstruction, SelectsTheConfiguredClipWhenItExists) {
  PipelineRig rig;
  PipelineConfig config;
  config.clips = {clip_at(7, 2, 3)};
  config.selected_clip = 7;
  auto p = rig.build(std::move(config));
  ASSERT_TRUE(p->selected_cell);
  EXPECT_EQ(p->selected_cell->row, 2u);
  EXPECT_EQ(p->selected_cell->column, 3u);
  EXPECT_EQ(p->selected_layer, p->clips[0].layers.front().id);
  EXPECT_EQ(p->selected_clip_id(), std::optional<std::uint64_t>(7));

  PipelineConfig missing;
  missing.clips = {clip_at(7, 2, 3)};
  missing.selected_clip = 8;
  auto q = rig.build(std::move(missing));
  EXPECT_FALSE(q->selected_cell);
  EXPECT_FALSE(q->selected_clip_id());
}

TEST(PipelineConstruction, SoundCardLasersWithoutProfileGetTheSoundCardDefault) {
  PipelineRig rig;
  PipelineConfig config;
  engine::laser::Laser avb;
  avb.id = 1;
  avb.dac = "avb:card:0";
  engine::laser::Laser avb_with_profile = avb;
  avb_with_profile.id = 2;
  avb_with_profile.laser_profile_id = 9;
  engine::laser::Laser network = avb;
  network.id = 3;
  network.dac = "ether_dream:1";
  config.lasers = {avb, avb_with_profile, network};
  auto p = rig.build(std::move(config));
  const auto& lasers = p->lasers.laser_list();
  ASSERT_TRUE(lasers[0].laser_profile_id);
  EXPECT_NE(p->laser_profiles.get_profile(*lasers[0].laser_profile_id), nullptr);
  EXPECT_EQ(lasers[1].laser_profile_id, std::optional<std::uint32_t>(9));
  EXPECT_FALSE(lasers[2].laser_profile_id);
}

TEST(PipelineState, DefaultIsAnEmptyShowAt120Bpm) {
  const auto s = PipelineState::make_default();
  EXPECT_EQ(s.bpm, 120.0f);
  EXPECT_EQ(s.project.bpm, 120.0f);
  EXPECT_EQ(s.project.timeline_start_bpm, 120.0);
  EXPECT_EQ(s.project.timecode_signal_timeout_ms, 500u);
  EXPECT_EQ(s.project.audio_track_volume, 1.0f);
  EXPECT_EQ(s.enabled_dac_types->types, quorvexia::dac::EnabledDacTypes::all().types);
  EXPECT_TRUE(s.clips->empty());
  EXPECT_TRUE(s.dacs->empty());
  EXPECT_EQ(s.command_receipts.size(), 0u);
  EXPECT_EQ(s.selected_clip(), nullptr);
  EXPECT_EQ(s.project.clips, s.clips);
}

DacState dac(std::string name, bool connected, bool connecting, bool pps_rejected,
             std::optional<std::string> error = std::nullopt) {
  DacState d;
  d.device.stable_id = std::move(name);
  d.connected = connected;
  d.connecting = connecting;
  d.pps_rejected = pps_rejected;
  d.last_error = std::move(error);
  return d;
}

TEST(PipelineState, DacConnectionStatusOfALaser) {
  engine::laser::Laser laser;
  laser.dac = "a";
  struct Case {
    const char* name;
    std::vector<DacState> dacs;
    DacConnectionStatus status;
  };
  const std::vector<Case> cases = {
      {"empty list", {}, DacConnectionStatus::Missing},
      {"other dac", {dac("b", true, false, false)}, DacConnectionStatus::Missing},
      {"connected", {dac("a", true, false, false)}, DacConnectionStatus::Connected},
      {"rate refused with error", {dac("a", true, false, true, "boom")}, DacConnectionStatus::Unavailable},
      {"rate refused connecting", {dac("a", true, true, true)}, DacConnectionStatus::Connecting},
      {"idle", {dac("a", false, false, false)}, DacConnectionStatus::Disconnected},
      {"first entry decides",
       {dac("a", false, false, false), dac("a", true, false, false)},
       DacConnectionStatus::Disconnected},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quorvexia::runtime::dac_connection_status(laser, c.dacs), c.status) << c.name;
  engine::laser::Laser no_dac;
  EXPECT_EQ(quorvexia::runtime::dac_connection_status(no_dac, {}), DacConnectionStatus::NoDac);
  EXPECT_EQ(quorvexia::runtime::text(DacConnectionStatus::NoDac), "no_dac");
}

TEST(PipelineState, ALaserIsLiveOnlyArmedAndConnected) {
  engine::laser::Laser laser;
  laser.dac = "a";
  auto live = [&](bool armed, bool connected) {
    auto s = PipelineState::make_default();
    s.dac_arming = std::make_shared<const std::vector<quorvexia::runtime::dac::DacArmingState>>(
        std::vector<quorvexia::runtime::dac::DacArmingState>{{"a", std::nullopt, armed, std::nullopt}});
    s.dacs = std::make_shared<const std::vector<DacState>>(
        std::vector<DacState>{dac("a", connected, false, false)});
    return s.laser_is_live(laser);
  };
  EXPECT_TRUE(live(true, true));
  EXPECT_FALSE(live(false, true));
  EXPECT_FALSE(live(true, false));
}

TEST(PipelineState, CueQueriesFallBackWithoutAnActiveList) {
  auto s = PipelineState::make_default();
  EXPECT_EQ(s.cue_default_duration(), std::optional<float>(8.0f));
  EXPECT_FALSE(s.cue_default_fade_in());
  EXPECT_FALSE(s.cue_default_fade_out());
  EXPECT_FALSE(s.cue_default_transition());
  EXPECT_FALSE(s.cue_loop_enabled());
  EXPECT_TRUE(s.cue_items().empty());
  engine::CueState cues;
  engine::CueList list;
  list.id = 4;
  list.loop_enabled = true;
  list.default_duration = 3.0f;
  list.default_fade_in = 1.0f;
  cues.lists.push_back(list);
  cues.active = 4;
  s.cues = std::make_shared<const engine::CueState>(cues);
  EXPECT_TRUE(s.cue_loop_enabled());
  EXPECT_EQ(s.cue_default_duration(), std::optional<float>(3.0f));
  EXPECT_EQ(s.cue_default_fade_in(), std::optional<float>(1.0f));
  EXPECT_TRUE(s.cue_default_transition());
}

TEST(WarmupSchedule, DelaysDoubleFromTwoSecondsToThirty) {
  quorvexia::runtime::WarmupSchedule schedule;
  const quorvexia::dac::Instant t0{std::chrono::hours(1)};
  const int expected[] = {2, 4, 8, 16, 30, 30, 30};
  for (std::uint32_t i = 0; i < 7; ++i) {
    schedule.retry(5, t0);
    const auto* e = schedule.entry(5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->attempts, i + 1);
    EXPECT_EQ(e->next_attempt - t0, std::chrono::seconds(expected[i])) << i;
  }
  schedule.retry(6, t0);
  EXPECT_EQ(schedule.entry(6)->attempts, 1u);
  EXPECT_EQ(schedule.entry(5)->attempts, 7u);
}

TEST(LaserReceiverProblem, StalledOnlyPast300Milliseconds) {
  using quorvexia::runtime::LaserReceiverStatus;
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    std::optional<LaserReceiverStatus> status;
    std::optional<std::string> problem;
  };
  const std::string stalled = "Laser receiver: sender stalled";
  const std::vector<Case> cases = {
      {"no receiver", std::nullopt, std::nullopt},
      {"never heard", LaserReceiverStatus{std::nullopt, std::nullopt, false}, std::nullopt},
      {"300 ms", LaserReceiverStatus{std::nullopt, milliseconds(300), true}, std::nullopt},
      {"301 ms", LaserReceiverStatus{std::nullopt, milliseconds(301), true}, stalled},
      {"sender without packets", LaserReceiverStatus{std::nullopt, std::nullopt, true}, stalled},
      {"error", LaserReceiverStatus{"bind failed", milliseconds(1), true},
       "Laser receiver error: bind failed"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quorvexia::runtime::laser_receiver_problem(c.status), c.problem) << c.name;
}

}  // namespace pipeline_core_test
