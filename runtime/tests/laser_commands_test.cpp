// Laser commands: creation guarded against an exhausted id counter, DAC
// assignment with the sound-card corners and profile, stopping an old DAC,
// removal from groups, geometry and blind zones with their epoch bumps, and
// pasted settings that park every DAC even without a target.
#include <gtest/gtest.h>

#include <limits>

#include "engine/laser_profile/laser_profile.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/laser_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/laser_commands.hpp"
#include "support/log_capture.hpp"
#include "support/output_rig.hpp"

namespace laser_commands_test {

using quorvexia::engine::LaserCorners;
using quorvexia::engine::laser::Laser;
using quorvexia::runtime::LaserCommand;
using quorvexia::runtime::make_box;
using quorvexia::runtime::PipelineConfig;
using quorvexia::runtime::handlers::handle_laser_command;
using quorvexia::runtime::testing::dac_named;
using quorvexia::runtime::testing::group_with;
using quorvexia::runtime::testing::laser_with;
using quorvexia::runtime::testing::LogCapture;
using quorvexia::runtime::testing::OutputRig;
using quorvexia::runtime::testing::profile_with;
using L = LaserCommand;
using Family = quorvexia::dac::DacFamily;

constexpr std::uint32_t kLargest = std::numeric_limits<std::uint32_t>::max();
constexpr LaserCorners kWhole{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};

void run(OutputRig& r, L::Variant v) { handle_laser_command(*r.p, LaserCommand{std::move(v)}); }

PipelineConfig two_lasers() {
  PipelineConfig c;
  c.lasers = {laser_with(1), laser_with(2)};
  return c;
}

TEST(LaserCommands, ADiscoveredSoundCardDacGivesWholeRangeCornersAndItsProfile) {
  OutputRig r(two_lasers(), {dac_named("card", Family::Avb)});
  run(r, L::SetLaserDac{1, "card"});
  const auto* laser = r.p->lasers.get_laser(1);
  EXPECT_EQ(laser->dac, "card");
  EXPECT_EQ(laser->corners, kWhole);
  ASSERT_TRUE(laser->laser_profile_id);
  EXPECT_TRUE(quorvexia::engine::laser_profile::matches_avb_default_profile(
      *r.p->laser_profiles.get_profile(*laser->laser_profile_id)));
  EXPECT_EQ(r.epoch(1), 2u);
  EXPECT_TRUE(r.p->lasers.dirty());
}

TEST(LaserCommands, OnlyDiscoveredSoundCardDacsCount) {
  // Named like a sound card but not among the devices; a device of another type.
  OutputRig r(two_lasers(), {dac_named("helios:1")});
  run(r, L::SetLaserDac{1, "avb:card"});
  run(r, L::SetLaserDac{2, "helios:1"});
  for (std::uint32_t id : {1u, 2u}) {
    EXPECT_TRUE(r.p->lasers.get_laser(id)->corners.is_default());
    EXPECT_FALSE(r.p->lasers.get_laser(id)->laser_profile_id);
    EXPECT_EQ(r.epoch(id), 0u);
  }
}

TEST(LaserCommands, ASoundCardDacIsRefusedWhenItsProfileCannotBeMade) {
  PipelineConfig c = two_lasers();
  c.laser_profiles = {profile_with(kLargest, "Full")};  // no sound-card profile and no id left
  OutputRig r(c, {dac_named("card", Family::Avb)});
  LogCapture log;
  run(r, L::SetLaserDac{1, "card"});
  EXPECT_FALSE(r.p->lasers.get_laser(1)->dac);
  EXPECT_EQ(log.count("Refusing AVB DAC assignment: profile ID space exhausted"), 1u);
  EXPECT_EQ(r.epoch(1), 0u);
}

TEST(LaserCommands, AnUnassignedConnectedDacIsStopped) {
  PipelineConfig c;
  c.lasers = {laser_with(1, std::nullopt, "helios:1")};
  OutputRig r(c, {dac_named("helios:1", Family::Helios, true)});
  LogCapture log;
  run(r, L::SetLaserDac{1, "helios:1"});  // the same DAC again keeps it running
  EXPECT_TRUE(r.dac_calls().empty());
  run(r, L::SetLaserDac{1, std::nullopt});
  EXPECT_EQ(r.dac_calls(), (std::vector<std::string>{"stop helios:1"}));
  EXPECT_EQ(log.count("Stopping output for DAC 'helios:1' (unassigned from laser)"), 1u);
}

TEST(LaserCommands, CreationIsRefusedWithTheCounterAtTheLargestId) {
  PipelineConfig c;
  c.lasers = {laser_with(kLargest - 1)};  // the counter now holds 4294967295
  OutputRig r(c);
  ASSERT_EQ(r.p->lasers.next_id(), kLargest);
  LogCapture log;
  run(r, L::AddLaser{});
  run(r, L::DuplicateLaser{kLargest - 1});
  EXPECT_EQ(r.p->lasers.laser_list().size(), 1u);
  EXPECT_EQ(log.count("Refusing laser creation: ID space exhausted"), 2u);
}

TEST(LaserCommands, RemovingALaserTakesItOutOfEveryGroup) {
  PipelineConfig c = two_lasers();
  c.output_groups = {group_with(1, {1, 2}), group_with(2, {2, 1})};
  OutputRig r(c);
  r.p->output_groups->clear_changed();
  run(r, L::RemoveLaser{1});
  const auto groups = r.p->output_groups->groups();
  EXPECT_EQ(groups[0].laser_ids, (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(groups[1].laser_ids, (std::vector<std::uint32_t>{2}));
  EXPECT_TRUE(r.p->output_groups->changed());
  EXPECT_EQ(r.p->lasers.get_laser(1), nullptr);
}

TEST(LaserCommands, WhatReachesTheLaserBumpsItsEpochOnceAndTheRestNone) {
  const LaserCorners skewed{{0.1f, 0.1f}, {0.9f, 0.0f}, {0.0f, 0.9f}, {0.9f, 0.9f}};
  struct Case {
    std::function<L::Variant()> command;
    std::uint64_t bumps;
  };
  const std::vector<Case> cases = {
      {[&] {
         return L::SetLaserCorners{1, skewed};
       },
       1},
      {[] {
         return L::SetLaserPerspectiveCorrection{1, true};
       },
       1},
      {[&] {
         return L::SetLaserCornersAndPerspective{1, skewed, true};
       },
       1},
      {[] {
         return L::SetLaserProfile{1, 4};
       },
       1},
      {[] { return L::AddBlindZone{1}; }, 1},
      {[] {
         return L::RenameLaser{1, "Left"};
       },
       0},
      {[] {
         return L::SetLaserNdiOutput{1, true};
       },
       0},
      {[] {
         return L::SetLaserPonkOutput{1, true};
       },
       0},
      {[] {
         return L::SetLaserNdiResolution{1, 640, 480};
       },
       0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    OutputRig r(two_lasers());
    run(r, cases[i].command());
    EXPECT_EQ(r.epoch(1), cases[i].bumps) << "case " << i;
    EXPECT_EQ(r.epoch(2), 0u) << "case " << i;
    EXPECT_TRUE(r.p->lasers.dirty()) << "case " << i;
  }
}

TEST(LaserCommands, BlindZonesAreAddedChangedAndRemoved) {
  OutputRig r(two_lasers());
  LogCapture log;
  run(r, L::AddBlindZone{1});
  ASSERT_EQ(r.p->lasers.get_laser(1)->blind_zones.size(), 1u);
  const std::uint32_t zone = r.p->lasers.get_laser(1)->blind_zones[0].id;
  run(r, L::SetBlindZonePowerReduction{1, zone, 0.5f});
  EXPECT_EQ(r.p->lasers.get_laser(1)->blind_zones[0].power_reduction, 0.5f);
  run(r, L::RemoveBlindZone{1, zone});
  EXPECT_TRUE(r.p->lasers.get_laser(1)->blind_zones.empty());
  EXPECT_EQ(r.epoch(1), 3u);
  EXPECT_EQ(r.hooks->calls, (std::vector<std::string>{"usage blind_zone_created"}));
  run(r, L::AddBlindZone{9});
  EXPECT_EQ(log.count("Refusing blind zone creation: missing laser or exhausted IDs"), 1u);
}

TEST(LaserCommands, PastedSettingsKeepIdentityAndParkEveryDacEvenWithoutATarget) {
  PipelineConfig c = two_lasers();
  c.lasers[0].dac = "helios:1";
  c.lasers[0].ponk.enabled = true;
  OutputRig r(c, {dac_named("helios:1"), dac_named("helios:2")});
  Laser source = laser_with(2, 7, "helios:2");
  source.name = "Source";
  source.perspective_correction = true;
  source.ponk.enabled = false;
  source.blind_zones = {{3, quorvexia::engine::laser::kNewBlindZoneCorners, 0.5f}};
  run(r, L::PasteLaserSettings{1, make_box<Laser>(source)});
  const auto* target = r.p->lasers.get_laser(1);
  EXPECT_EQ(target->name, "Laser 1");
  EXPECT_EQ(target->dac, "helios:1");
  EXPECT_TRUE(target->ponk.enabled);
  EXPECT_TRUE(target->perspective_correction);
  EXPECT_EQ(target->laser_profile_id, 7u);
  EXPECT_EQ(target->blind_zones, source.blind_zones);
  EXPECT_EQ(r.epoch(1), 1u);
  const std::vector<std::string> parked = {"park helios:1", "disarm helios:1 safety config change",
                                           "park helios:2", "disarm helios:2 safety config change"};
  EXPECT_EQ(r.dac_calls(), parked);

  r.dac_calls().clear();
  run(r, L::PasteLaserSettings{42, make_box<Laser>(source)});
  EXPECT_EQ(r.dac_calls(), parked);
}

}  // namespace laser_commands_test
