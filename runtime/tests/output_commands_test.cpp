// Output commands: blackout and feedback, arming, speed and intensity, the
// profile setters with the epochs they bump, profile creation and deletion,
// and the merge of a laser configuration with its DAC safety.
#include <gtest/gtest.h>

#include <limits>

#include "runtime/laser_config_export.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/output_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/output_commands.hpp"
#include "runtime/pipeline/output/live_raster.hpp"
#include "support/log_capture.hpp"
#include "support/output_rig.hpp"

namespace output_commands_test {

using quorvexia::runtime::LaserConfigExport;
using quorvexia::runtime::make_box;
using quorvexia::runtime::OutputCommand;
using quorvexia::runtime::PipelineConfig;
using quorvexia::runtime::handlers::handle_output_command;
using quorvexia::runtime::testing::dac_named;
using quorvexia::runtime::testing::group_with;
using quorvexia::runtime::testing::laser_with;
using quorvexia::runtime::testing::LogCapture;
using quorvexia::runtime::testing::OutputRig;
using quorvexia::runtime::testing::profile_with;
using O = OutputCommand;
using Family = quorvexia::dac::DacFamily;

constexpr std::uint32_t kLargest = std::numeric_limits<std::uint32_t>::max();

void run(OutputRig& r, O::Variant v) { handle_output_command(*r.p, OutputCommand{std::move(v)}); }

// Two lasers on profile 1, one on profile 2.
PipelineConfig profiled_show() {
  PipelineConfig c;
  c.lasers = {laser_with(1, 1), laser_with(2, 2), laser_with(3, 1)};
  c.laser_profiles = {profile_with(1), profile_with(2)};
  return c;
}

TEST(OutputCommands, SpeedIsClampedCountsOneEditAndAlwaysSendsFeedback) {
  OutputRig r;
  run(r, O::SetSpeedMultiplier{9.0f});
  EXPECT_EQ(r.p->speed_multiplier, 8.0f);
  EXPECT_EQ(r.p->project_revision, 1u);
  run(r, O::SetSpeedMultiplier{9.0f});
  EXPECT_EQ(r.p->project_revision, 1u);
  EXPECT_EQ(r.hooks->calls, (std::vector<std::string>{"speed feedback 8", "speed feedback 8"}));
  run(r, O::SetSpeedMultiplier{std::numeric_limits<float>::quiet_NaN()});
  EXPECT_EQ(r.p->speed_multiplier, 8.0f);
  EXPECT_EQ(r.p->project_revision, 1u);
}

TEST(OutputCommands, WithoutOtherListenersBlackoutStartsANewRasterGeneration) {
  quorvexia::runtime::testing::PipelineRig rig;
  auto p = rig.build();
  const std::uint64_t before = p->services.raster_broker->generation();
  handle_output_command(*p, OutputCommand{O::SetBlackout{true}});
  EXPECT_EQ(p->services.raster_broker->generation(), before + 1);
}

TEST(OutputCommands, IntensityIsHeldToTheUnitRange) {
  const std::vector<std::pair<float, float>> cases = {
      {-0.5f, 0.0f}, {1.7f, 1.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (auto [sent, kept] : cases) {
    OutputRig r;
    run(r, O::SetMasterIntensity{sent});
    EXPECT_EQ(r.p->output.output_brightness(), kept) << sent;
    EXPECT_EQ(r.p->project_revision, 0u);
  }
}

TEST(OutputCommands, BlackoutInvalidatesRasterJobsThenSendsFeedback) {
  OutputRig r;
  LogCapture log;
  run(r, O::SetBlackout{true});
  EXPECT_TRUE(r.p->output.blackout());
  EXPECT_EQ(r.hooks->calls, (std::vector<std::string>{"raster invalidate", "blackout feedback true"}));
  EXPECT_EQ(log.count("Blackout = true"), 1u);
  EXPECT_EQ(r.p->project_revision, 0u);
  EXPECT_TRUE(r.p->build_state().blackout);
}

TEST(OutputCommands, DisarmParksTheNamedDacOnlyAndUnknownNamesOnlyLog) {
  OutputRig r({}, {dac_named("helios:1"), dac_named("helios:2")});
  LogCapture log;
  run(r, O::DisarmDac{"helios:2"});
  EXPECT_EQ(r.dac_calls(), (std::vector<std::string>{"park helios:2", "disarm helios:2 user request"}));
  run(r, O::DisarmDac{"nowhere"});
  EXPECT_EQ(r.dac_calls().size(), 2u);
  EXPECT_EQ(log.count("Disarming DAC 'nowhere'"), 1u);
  run(r, O::ArmDac{"helios:1"});
  EXPECT_EQ(r.dac_calls().back(), "arm helios:1");
}

TEST(OutputCommands, TestModesAndPattern) {
  OutputRig r;
  run(r, O::SetTestMode{4, true});
  run(r, O::SetTestMode{5, true});
  run(r, O::SetTestPattern{quorvexia::engine::test_pattern::TestPattern::CornerDots});
  EXPECT_EQ(r.p->output.test_mode_lasers().size(), 2u);
  EXPECT_EQ(r.p->output.test_pattern(), quorvexia::engine::test_pattern::TestPattern::CornerDots);
  run(r, O::ClearTestModes{});
  EXPECT_TRUE(r.p->output.test_mode_lasers().empty());
}

// Which profile fields reach the converted frames: those bump every user.
TEST(OutputCommands, ProfileSettersBumpTheUsersOfFieldsThatShapeOutput) {
  struct Case {
    O::Variant command;
    bool bumps;
  };
  std::vector<Case> cases;
  cases.push_back({O::SetLaserProfileColorShift{1, 120}, false});
  cases.push_back({O::SetLaserProfileScanAngle{1, 0.5f}, false});
  cases.push_back({O::SetLaserProfilePower{1, 2.0f}, false});
  cases.push_back({O::SetLaserProfileBeamDivergence{1, 0.01f}, false});
  cases.push_back({O::SetLaserProfileRedGamma{1, 3.0f}, true});
  cases.push_back({O::SetLaserProfilePps{1, 40000}, true});
  cases.push_back({O::SetLaserProfileRed{1, 0.1f, 0.9f}, true});
  cases.push_back({O::SetLaserProfileType{1, 0}, true});
  cases.push_back({O::SetLaserProfileLitBeforeTravel{1, 30}, true});
  cases.push_back({O::SetLaserProfileDotMaxPoints{1, 0}, true});
  cases.push_back({O::SetLaserProfileAllowPathReversal{1, false}, true});
  for (auto& c : cases) {
    OutputRig r(profiled_show());
    const std::size_t index = c.command.index();
    run(r, std::move(c.command));
    EXPECT_EQ(r.epoch(1), c.bumps ? 1u : 0u) << "variant " << index;
    EXPECT_EQ(r.epoch(3), c.bumps ? 1u : 0u) << "variant " << index;
    EXPECT_EQ(r.epoch(2), 0u) << "variant " << index;
  }
}

TEST(OutputCommands, ProfileSettersStoreWhatTheProfileListKeeps) {
  OutputRig r(profiled_show());
  LogCapture log;
  run(r, O::SetLaserProfilePps{1, 500});
  run(r, O::SetLaserProfileGreenGamma{1, 7.0f});
  run(r, O::SetLaserProfileDotMaxPoints{1, 0});
  run(r, O::SetLaserProfilePps{99, 40000});  // no such profile: nothing
  const auto* profile = r.p->laser_profiles.get_profile(1);
  EXPECT_EQ(profile->pps, 1000u);
  EXPECT_EQ(profile->green_gamma, 4.0f);
  EXPECT_EQ(profile->dot_max_points, 1u);
  EXPECT_EQ(log.count("Profile 1 PPS = 500"), 1u);
}

TEST(OutputCommands, DeletingAProfileDetachesAndBumpsEveryUser) {
  OutputRig r(profiled_show());
  run(r, O::DeleteLaserProfile{1});
  EXPECT_FALSE(r.p->lasers.get_laser(1)->laser_profile_id);
  EXPECT_FALSE(r.p->lasers.get_laser(3)->laser_profile_id);
  EXPECT_EQ(r.p->lasers.get_laser(2)->laser_profile_id, 2u);
  EXPECT_EQ(r.epoch(1), 1u);
  EXPECT_EQ(r.epoch(3), 1u);
  EXPECT_EQ(r.epoch(2), 0u);
  EXPECT_EQ(r.p->laser_profiles.get_profile(1), nullptr);
  EXPECT_EQ(r.hooks->calls, (std::vector<std::string>{"usage laser_profile_deleted"}));
}

TEST(OutputCommands, ProfileCreationIsRefusedWithTheIdSpaceExhausted) {
  PipelineConfig c;
  c.laser_profiles = {profile_with(kLargest - 1)};  // the counter now holds the largest id
  const auto creation = [](int k) -> O::Variant {
    if (k == 0) return O::CreateLaserProfile{};
    if (k == 1) return O::DuplicateLaserProfile{kLargest - 1};
    return O::CreateLaserProfileForLaser{1};
  };
  for (int k = 0; k < 3; ++k) {
    OutputRig r(c);
    LogCapture log;
    run(r, creation(k));
    EXPECT_EQ(r.p->laser_profiles.profile_list().size(), 1u);
    EXPECT_EQ(log.count("Refusing laser profile creation: ID space exhausted"), 1u);
    EXPECT_TRUE(r.hooks->calls.empty());
  }
}

TEST(OutputCommands, AProfileMadeForASoundCardLaserCarriesTheSoundCardDefaults) {
  PipelineConfig c;
  c.lasers = {laser_with(1, std::nullopt, "avb:card"), laser_with(2, std::nullopt, "soundcard"),
              laser_with(3, std::nullopt, "helios:1")};
  OutputRig r(c, {dac_named("soundcard", Family::Avb), dac_named("helios:1")});
  for (std::uint32_t laser : {1u, 2u, 3u}) run(r, O::CreateLaserProfileForLaser{laser});
  namespace lp = quorvexia::engine::laser_profile;
  for (std::uint32_t laser : {1u, 2u, 3u}) {
    const auto id = r.p->lasers.get_laser(laser)->laser_profile_id;
    ASSERT_TRUE(id);
    EXPECT_EQ(lp::matches_avb_default_profile(*r.p->laser_profiles.get_profile(*id)), laser != 3) << laser;
    EXPECT_EQ(r.epoch(laser), 1u);
  }
  EXPECT_EQ(r.hooks->count("usage laser_profile_created"), 3u);
}

LaserConfigExport exported() {
  LaserConfigExport config;
  config.laser_profiles = {profile_with(7, "Profile 1"), profile_with(8, "Profile 1"),
                           profile_with(9, "Fresh")};
  config.lasers = {laser_with(5, 8), laser_with(6, 42)};
  config.lasers[0].name = "Laser 1";
  config.output_groups = {group_with(3, {6, 99, 5})};
  return config;
}

TEST(OutputCommands, MergedImportRenamesRemapsAndParksEveryDacFirst) {
  PipelineConfig c;
  c.lasers = {laser_with(1, 1)};
  c.laser_profiles = {profile_with(1)};
  c.output_groups = {group_with(1, {1})};
  c.output_groups[0].name = "Output 3";
  OutputRig r(c, {dac_named("helios:1"), dac_named("helios:2")});
  LogCapture log;
  run(r, O::ImportLaserConfig{make_box<LaserConfigExport>(exported())});

  EXPECT_EQ(r.dac_calls(),
            (std::vector<std::string>{"park helios:1", "disarm helios:1 safety config change",
                                      "park helios:2", "disarm helios:2 safety config change"}));
  const auto& profiles = r.p->laser_profiles.profile_list();
  ASSERT_EQ(profiles.size(), 4u);
  EXPECT_EQ(profiles[1].name, "Profile 1 (imported)");
  EXPECT_EQ(profiles[2].name, "Profile 1 (imported)");  // one attempt each, unchecked
  EXPECT_EQ(profiles[3].name, "Fresh");
  const auto& lasers = r.p->lasers.laser_list();
  ASSERT_EQ(lasers.size(), 3u);
  EXPECT_EQ(lasers[1].name, "Laser 1 (imported)");
  EXPECT_EQ(lasers[1].laser_profile_id, profiles[2].id);  // old 8 → its new id
  EXPECT_FALSE(lasers[2].laser_profile_id);               // 42 was not imported
  const auto groups = r.p->output_groups->groups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1].name, "Output 3 (imported)");
  EXPECT_EQ(groups[1].id, 2u);
  EXPECT_EQ(groups[1].laser_ids, (std::vector<std::uint32_t>{lasers[2].id, lasers[1].id}));  // 99 dropped
  EXPECT_EQ(r.hooks->calls, (std::vector<std::string>{"usage laser_profile_imported", "dmx forget 2"}));
  EXPECT_EQ(log.count("Imported output settings: 3 profiles, 2 lasers, 1 output groups"), 1u);
  EXPECT_EQ(r.epoch(lasers[1].id), 0u);
}

TEST(OutputCommands, RefusedImportStillParksEveryDacAndRecordsTheEvent) {
  PipelineConfig c;
  c.lasers = {laser_with(kLargest - 2)};  // room for one more laser, not two
  OutputRig r(c, {dac_named("helios:1")});
  LogCapture log;
  run(r, O::ImportLaserConfig{make_box<LaserConfigExport>(exported())});
  EXPECT_EQ(r.dac_calls(),
            (std::vector<std::string>{"park helios:1", "disarm helios:1 safety config change"}));
  EXPECT_EQ(r.hooks->calls, (std::vector<std::string>{"usage laser_profile_imported"}));
  EXPECT_EQ(log.count("Refusing laser config import: ID space exhausted"), 1u);
  EXPECT_EQ(r.p->lasers.laser_list().size(), 1u);
  EXPECT_EQ(r.p->laser_profiles.profile_list().size(), 0u);
}

TEST(OutputCommands, IdRoomIsCountedWithoutWrapping) {
  using quorvexia::runtime::handlers::ids_fit;
  EXPECT_TRUE(ids_fit(1, 0));
  EXPECT_TRUE(ids_fit(kLargest - 2, 2));
  EXPECT_FALSE(ids_fit(kLargest - 2, 3));
  EXPECT_FALSE(ids_fit(kLargest, 1));
  EXPECT_FALSE(ids_fit(1, std::size_t{1} << 33));
}

}  // namespace output_commands_test
