// Laser-setup operations on the show thread: checks before any change (the
// rules' validation, sound-card DAC profiles, id room, blind-zone ids),
// replies, profile creation for a laser, test output, and the replacing
// import that parks every DAC and keeps only selections that still exist.
#include <gtest/gtest.h>

#include <limits>

#include "engine/json/value.hpp"
#include "runtime/control/dispatch/laser_setup.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/laser_setup.hpp"
#include "support/fake_laser_setup_rules.hpp"
#include "support/output_rig.hpp"

namespace laser_setup_test {

using quorvexia::engine::json::Value;
using quorvexia::runtime::ControlError;
using quorvexia::runtime::ErrorCode;
using quorvexia::runtime::LaserConfigExport;
using quorvexia::runtime::LaserPatch;
using quorvexia::runtime::LaserSetupOperation;
using quorvexia::runtime::LaserSetupReply;
using quorvexia::runtime::make_box;
using quorvexia::runtime::PipelineCommand;
using quorvexia::runtime::PipelineConfig;
using quorvexia::runtime::ProfilePatch;
using quorvexia::runtime::ZonePatch;
using quorvexia::runtime::handlers::handle_laser_setup;
using quorvexia::runtime::testing::dac_named;
using quorvexia::runtime::testing::FakeLaserSetupRules;
using quorvexia::runtime::testing::group_with;
using quorvexia::runtime::testing::laser_with;
using quorvexia::runtime::testing::OutputRig;
using quorvexia::runtime::testing::profile_with;
using Op = LaserSetupOperation;
using Family = quorvexia::dac::DacFamily;

constexpr std::uint32_t kLargest = std::numeric_limits<std::uint32_t>::max();

struct SetupRig : OutputRig {
  std::shared_ptr<FakeLaserSetupRules> rules = std::make_shared<FakeLaserSetupRules>();
  explicit SetupRig(PipelineConfig c = {}, std::vector<quorvexia::runtime::DacState> dacs = {})
      : OutputRig(std::move(c), std::move(dacs)) {
    p->services.laser_setup_rules = rules;
  }
  LaserSetupReply run(Op::Variant v, std::uint64_t token = 11) {
    return handle_laser_setup(*p, LaserSetupOperation{std::move(v), token});
  }
};

std::string text_of(const LaserSetupReply& reply) {
  if (!reply) return "error: " + reply.error().message;
  std::string out;
  for (const auto& m : *(*reply)->object()) {
    out += m.key + "=";
    if (m.value.is_null()) {
      out += "null";
    } else if (const auto* s = m.value.string()) {
      out += *s;
    } else {
      out += std::to_string(std::get<std::uint64_t>(m.value.data));
    }
    out += " ";
  }
  return out;
}

PipelineConfig show() {
  PipelineConfig c;
  c.lasers = {laser_with(1), laser_with(2, 1)};
  c.laser_profiles = {profile_with(1)};
  c.output_groups = {group_with(1, {1}), group_with(2, {2})};
  return c;
}

LaserConfigExport two_laser_config() {
  LaserConfigExport config;
  config.lasers = {laser_with(7), laser_with(8)};
  config.laser_profiles = {profile_with(3)};
  config.output_groups = {group_with(2, {7, 8})};
  return config;
}

TEST(LaserSetup, ARefusedValidationChangesNothing) {
  SetupRig r(show());
  r.rules->refusal = ControlError{ErrorCode::LaserNotFound, "laser 7 not found"};
  const auto reply = r.run(Op::DeleteLaser{1});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().code, ErrorCode::LaserNotFound);
  EXPECT_EQ(reply.error().message, "laser 7 not found");
  EXPECT_EQ(r.p->lasers.laser_list().size(), 2u);
  EXPECT_EQ(r.rules->calls, (std::vector<std::string>{"validate 2 with 2 lasers"}));
}

TEST(LaserSetup, WithoutRulesLaserSetupIsNotAvailable) {
  OutputRig r(show());
  r.p->services.laser_setup_rules.reset();
  const auto reply = handle_laser_setup(*r.p, LaserSetupOperation{Op::DeleteLaser{1}, 3});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().code, ErrorCode::NotAvailable);
}

TEST(LaserSetup, RepliesNameTheObjectAndEchoTheToken) {
  SetupRig r(show());
  LaserPatch patch;
  patch.name = "Front";
  EXPECT_EQ(text_of(r.run(Op::CreateLaser{std::nullopt, patch})), "id=3 request_token=11 ");
  EXPECT_EQ(r.p->lasers.get_laser(3)->name, "Front");
  EXPECT_EQ(text_of(r.run(Op::UpdateLaser{1, {}})), "id=1 request_token=11 ");
  EXPECT_EQ(text_of(r.run(Op::DeleteLaser{3})), "id=null request_token=11 ");
  EXPECT_EQ(text_of(r.run(Op::CreateBlindZone{1, {}})), "id=1 laser_id=1 request_token=11 ");
  EXPECT_EQ(text_of(r.run(Op::SetTestOutput{std::nullopt, std::nullopt, true, std::nullopt})),
            "id=null request_token=11 ");
  EXPECT_EQ(text_of(r.run(Op::ImportConfig{false, two_laser_config()})),
            "group_count=1 laser_count=2 mode=merge profile_count=1 request_token=11 ");
}

TEST(LaserSetup, ACreatedLaserWithTheCounterFullIsRefusedBeforeAnyChange) {
  PipelineConfig c;
  c.lasers = {laser_with(kLargest - 1)};
  SetupRig r(c);
  const auto reply = r.run(Op::CreateLaser{std::nullopt, {}});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().code, ErrorCode::BadRequest);
  EXPECT_EQ(reply.error().message, "resource ID space exhausted");
  EXPECT_EQ(r.p->lasers.laser_list().size(), 1u);
}

TEST(LaserSetup, AnOverflowingMergeIsRefusedBeforeAnyDacIsTouchedAReplaceGoesAhead) {
  PipelineConfig c = show();
  c.lasers.push_back(laser_with(kLargest - 2));  // room for one more laser, the import brings two
  SetupRig r(c, {dac_named("helios:1"), dac_named("helios:2")});
  const auto merge = r.run(Op::ImportConfig{false, two_laser_config()});
  ASSERT_FALSE(merge);
  EXPECT_EQ(merge.error().message, "resource ID space exhausted");
  EXPECT_TRUE(r.dac_calls().empty());
  EXPECT_EQ(r.p->lasers.laser_list().size(), 3u);

  r.p->selected_output_group = 2;
  r.p->last_addressed_output_group = 1;
  r.p->fx_editor_group = 2;
  r.p->output.set_test_mode(1, true);
  const auto revision = r.p->laser_setup_revision;
  const auto replace = r.run(Op::ImportConfig{true, two_laser_config()});
  ASSERT_TRUE(replace);
  EXPECT_EQ(r.dac_calls(),
            (std::vector<std::string>{"park helios:1", "disarm helios:1 safety config change",
                                      "park helios:2", "disarm helios:2 safety config change"}));
  const auto& lasers = r.p->lasers.laser_list();
  ASSERT_EQ(lasers.size(), 2u);
  EXPECT_EQ(lasers[0].id, 7u);  // a replace keeps the imported ids
  EXPECT_EQ(r.p->output_groups->groups()[0].laser_ids, (std::vector<std::uint32_t>{7, 8}));
  EXPECT_EQ(r.epoch(7), 1u);
  EXPECT_EQ(r.epoch(8), 1u);
  EXPECT_EQ(r.p->laser_setup_revision, revision + 1);
  EXPECT_EQ(*r.p->published.lasers, lasers);
  EXPECT_EQ(r.p->selected_output_group, 2u);       // group 2 is in the new setup
  EXPECT_FALSE(r.p->last_addressed_output_group);  // group 1 is not
  EXPECT_FALSE(r.p->fx_editor_group);
  EXPECT_TRUE(r.p->output.test_mode_lasers().empty());
  EXPECT_EQ(r.hooks->calls,
            (std::vector<std::string>{"release controller", "dmx clear", "raster invalidate"}));
  // The next state shows the new setup without counting it twice.
  const auto state = r.p->build_state();
  EXPECT_EQ(state.laser_setup_revision, revision + 1);
  EXPECT_EQ(state.lasers->size(), 2u);
}

TEST(LaserSetup, ReplacingWithNoLasersLeavesNone) {
  SetupRig r(show());
  ASSERT_TRUE(r.run(Op::ImportConfig{true, LaserConfigExport{}}));
  EXPECT_TRUE(r.p->lasers.laser_list().empty());
  EXPECT_TRUE(r.p->output_groups->groups().empty());
}

TEST(LaserSetup, ASoundCardDacWithoutRoomForItsProfileIsRefused) {
  PipelineConfig c = show();
  c.laser_profiles = {profile_with(kLargest, "Full")};
  c.lasers[1].laser_profile_id = kLargest;
  SetupRig r(c, {dac_named("card", Family::Avb)});
  LaserPatch to_card;
  to_card.dac = std::optional<std::string>("card");
  for (Op::Variant v : [&] {
         std::vector<Op::Variant> ops;
         ops.push_back(Op::UpdateLaser{1, to_card});
         ops.push_back(Op::CreateLaser{std::nullopt, to_card});
         return ops;
       }()) {
    const auto reply = r.run(std::move(v));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message, "AVB default profile ID space exhausted");
  }
  EXPECT_FALSE(r.p->lasers.get_laser(1)->dac);
  // A laser with a profile, a patch that leaves the DAC alone: both pass.
  EXPECT_TRUE(r.run(Op::UpdateLaser{2, to_card}));
  LaserPatch renamed;
  renamed.name = "Kept";
  EXPECT_TRUE(r.run(Op::UpdateLaser{1, renamed}));
  EXPECT_EQ(r.p->lasers.get_laser(1)->name, "Kept");
}

TEST(LaserSetup, ABlindZoneWithNoIdLeftIsRefusedWithoutHarm) {
  PipelineConfig c = show();
  c.lasers[0].blind_zones = {{kLargest - 1, quorvexia::engine::laser::kNewBlindZoneCorners, 1.0f}};
  SetupRig r(c);
  ZonePatch patch;
  patch.power_reduction = 0.5f;
  const auto reply = r.run(Op::CreateBlindZone{1, patch});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().code, ErrorCode::BadRequest);
  EXPECT_EQ(reply.error().message, "blind-zone ID space exhausted");
  EXPECT_EQ(r.p->lasers.get_laser(1)->blind_zones.size(), 1u);
  EXPECT_EQ(r.epoch(1), 0u);
}

TEST(LaserSetup, AZonePatchIsAppliedThenTheLaserIsRenewedOnce) {
  SetupRig r(show());
  ZonePatch patch;
  patch.power_reduction = 0.25f;
  ASSERT_TRUE(r.run(Op::CreateBlindZone{1, patch}));
  EXPECT_EQ(r.p->lasers.get_laser(1)->blind_zones[0].power_reduction, 0.25f);
  // The setter's own bump, then the zone's.
  EXPECT_EQ(r.epoch(1), 2u);
}

TEST(LaserSetup, ProfilesMadeForALaserOrCopiedAreAnsweredWithTheirIds) {
  SetupRig r(show());
  ProfilePatch patch;
  patch.pps = 45000;
  const auto made = r.run(Op::CreateProfile{std::nullopt, 1, patch});
  ASSERT_TRUE(made);
  const auto id = r.p->lasers.get_laser(1)->laser_profile_id;
  ASSERT_TRUE(id);
  EXPECT_EQ(text_of(made), fmt::format("id={} request_token=11 ", *id));
  EXPECT_EQ(r.p->laser_profiles.get_profile(*id)->pps, 45000u);

  const auto copied = r.run(Op::CreateProfile{1, 1, {}});
  ASSERT_TRUE(copied);
  const auto copy = r.p->lasers.get_laser(1)->laser_profile_id;
  EXPECT_NE(copy, id);
  EXPECT_EQ(text_of(copied), fmt::format("id={} request_token=11 ", *copy));
}

TEST(LaserSetup, AResetPutsTheFactoryValuesBackAndKeepsTheName) {
  SetupRig r(show());
  r.p->laser_profiles.set_pps(1, 50000);
  r.p->laser_profiles.rename_profile(1, "Mine");
  EXPECT_EQ(text_of(r.run(Op::ResetProfile{1})), "id=1 request_token=11 ");
  EXPECT_EQ(r.p->laser_profiles.get_profile(1)->pps, 30000u);
  EXPECT_EQ(r.p->laser_profiles.get_profile(1)->name, "Mine");
  const auto missing = r.run(Op::ResetProfile{9});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ErrorCode::LaserProfileNotFound);
}

TEST(LaserSetup, TestOutputClearsSelectsAndSwitchesOnlyWithALaser) {
  SetupRig r(show());
  r.p->output.set_test_mode(2, true);
  ASSERT_TRUE(r.run(Op::SetTestOutput{quorvexia::engine::test_pattern::TestPattern::GridCircles, true, true,
                                      std::nullopt}));
  EXPECT_TRUE(r.p->output.test_mode_lasers().empty());
  EXPECT_EQ(r.p->output.test_pattern(), quorvexia::engine::test_pattern::TestPattern::GridCircles);
  ASSERT_TRUE(r.run(Op::SetTestOutput{std::nullopt, true, false, 1}));
  EXPECT_TRUE(r.p->output.test_mode_lasers().contains(1));
}

TEST(LaserSetup, TrackedOperationsAreAnsweredByTheirReceipt) {
  SetupRig r(show());
  r.p->handle_command(PipelineCommand{PipelineCommand::Tracked{
      make_box<PipelineCommand>(PipelineCommand{PipelineCommand::LaserSetup{
          make_box<LaserSetupOperation>(LaserSetupOperation{Op::PasteLaserSettings{1, 2}, 5})}}),
      77}});
  const auto state = r.p->build_state();
  const auto* receipt = state.command_receipts.find(77);
  ASSERT_NE(receipt, nullptr);
  EXPECT_FALSE(receipt->error);
  ASSERT_TRUE(receipt->value);
  EXPECT_EQ(receipt->value->find("request_token")->data, Value(std::uint64_t{5}).data);
  EXPECT_EQ(r.p->lasers.get_laser(1)->laser_profile_id, 1u);  // pasted from laser 2
}

}  // namespace laser_setup_test
