// Laser-setup requests from the request to the show thread's reply, on the
// real pipeline with the request layer's rules installed by default: the
// checks before anything is sent, the commands a patch becomes, the reply
// found by its request token, and the second check on the show thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/laser_setup_requests.hpp"
#include "runtime/pipeline/command/laser_command.hpp"
#include "runtime/pipeline/command/output_command.hpp"
#include "runtime/pipeline/state/receipts.hpp"
#include "support/control_show.hpp"
#include "support/output_rig.hpp"

namespace {

using namespace quorvexia::runtime;
namespace json = quorvexia::engine::json;
namespace engine = quorvexia::engine;
using quorvexia::engine::LaserCorners;
using quorvexia::runtime::testing::ControlShow;
using quorvexia::runtime::testing::error_text;
using quorvexia::runtime::testing::laser_with;
using quorvexia::runtime::testing::profile_with;
using quorvexia::runtime::testing::reply_text;
using quorvexia::runtime::testing::Request;
using Op = LaserSetupOperation;

PipelineConfig two_lasers() {
  PipelineConfig c;
  c.lasers = {laser_with(1), laser_with(2, 1)};
  c.laser_profiles = {profile_with(1, "Club")};
  return c;
}

MutationResult apply_setup(const ControlShow& show, Op::Variant op) {
  return LaserSetupMutation(LaserSetupOperation{std::move(op), 0}).apply(show.context());
}

// The request token the sent laser-setup command carries.
std::uint64_t request_token_of(const PipelineCommand& sent) {
  const auto* tracked = std::get_if<PipelineCommand::Tracked>(&sent.value);
  if (!tracked || !tracked->command) return 0;
  const auto* setup = std::get_if<PipelineCommand::LaserSetup>(&tracked->command->value);
  return setup && setup->operation ? setup->operation->request_token : 0;
}

// Runs one request through the show thread and gives its reply with the
// echoed token replaced by "T" once it is checked to be the sent one.
std::string run(ControlShow& show, Op::Variant op) {
  auto applied = apply_setup(show, std::move(op));
  if (!applied) return error_text(applied);
  Request request(std::move(*applied));
  auto sent = request.take_sent();
  EXPECT_EQ(sent.size(), 1u);
  const std::uint64_t token = request_token_of(sent.at(0));
  EXPECT_NE(token, 0u);
  show.send(std::move(sent));
  std::string text = reply_text(request.poll(show.state));
  const std::string echoed = "\"request_token\":" + std::to_string(token);
  if (const auto at = text.find(echoed); at != std::string::npos)
    text.replace(at, echoed.size(), "\"request_token\":T");
  return text;
}

const engine::laser::Laser* laser_of(const ControlShow& show, std::uint32_t id) {
  for (const auto& l : *show.state.lasers) {
    if (l.id == id) return &l;
  }
  return nullptr;
}

const engine::laser_profile::LaserProfile* profile_of(const ControlShow& show, std::uint32_t id) {
  for (const auto& p : *show.state.laser_profiles) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

TEST(LaserSetupRequests, RefusalsComeBeforeAnythingIsSent) {
  ControlShow show(two_lasers());
  auto with_zone = show.pipeline->lasers.add_blind_zone(1);
  ASSERT_TRUE(with_zone);
  show.publish();
  engine::laser::Laser spent = laser_with(3);
  spent.blind_zones = {{4294967294u, engine::laser::kNewBlindZoneCorners, 1.0f}};

  struct Case {
    const char* what;
    Op::Variant op;
    std::string expected;
  };
  const Case cases[] = {
      {"update of a missing laser", Op::UpdateLaser{7, {}}, "laser_not_found: laser 7 not found"},
      {"paste names the target first", Op::PasteLaserSettings{8, 9}, "laser_not_found: laser 8 not found"},
      {"paste from a missing source", Op::PasteLaserSettings{1, 9}, "laser_not_found: laser 9 not found"},
      {"a missing zone", Op::UpdateBlindZone{1, 99, {}}, "blind_zone_not_found: blind zone 99 not found"},
      {"a zone on a missing laser", Op::DeleteBlindZone{5, 1}, "laser_not_found: laser 5 not found"},
      {"a missing profile", Op::ResetProfile{7}, "laser_profile_not_found: laser profile 7 not found"},
      {"copy of a missing profile", Op::CreateProfile{6, 1, {}},
       "laser_profile_not_found: laser profile 6 not found"},
      {"enabled without a laser", Op::SetTestOutput{std::nullopt, true, false, std::nullopt},
       "bad_request: enabled requires laser_id"},
      {"power reduction 1.5", Op::UpdateBlindZone{1, *with_zone, ZonePatch{std::nullopt, 1.5f}},
       "bad_request: power_reduction must be finite and in 0..=1"},
  };
  for (const auto& c : cases) {
    auto applied = apply_setup(show, c.op);
    EXPECT_EQ(error_text(applied), c.expected) << c.what;
  }

  // A laser whose zone ids reached the top has none left, lower ids free or not.
  std::vector<engine::laser::Laser> lasers = *show.state.lasers;
  lasers.push_back(spent);
  show.state.lasers = std::make_shared<const std::vector<engine::laser::Laser>>(lasers);
  EXPECT_EQ(error_text(apply_setup(show, Op::CreateBlindZone{3, {}})),
            "bad_request: blind-zone ID space exhausted");
}

TEST(LaserSetupRequests, TestOutputWithoutALaserNeedsNoEnabled) {
  ControlShow show(two_lasers());
  using engine::test_pattern::TestPattern;
  EXPECT_EQ(run(show, Op::SetTestOutput{std::nullopt, std::nullopt, true, std::nullopt}),
            R"({"id":null,"request_token":T})");
  EXPECT_EQ(run(show, Op::SetTestOutput{TestPattern::GridCircles, std::nullopt, false, std::nullopt}),
            R"({"id":null,"request_token":T})");
  EXPECT_EQ(run(show, Op::SetTestOutput{std::nullopt, true, false, 1u}), R"({"id":null,"request_token":T})");
}

TEST(LaserSetupRequests, RepliesByOperation) {
  ControlShow show(two_lasers());
  EXPECT_EQ(run(show, Op::UpdateLaser{2, {}}), R"({"id":2,"request_token":T})");
  EXPECT_EQ(*laser_of(show, 2), laser_with(2, 1)) << "an empty patch changes nothing";

  LaserPatch rename;
  rename.name = "Stage left";
  EXPECT_EQ(run(show, Op::UpdateLaser{1, rename}), R"({"id":1,"request_token":T})");
  EXPECT_EQ(laser_of(show, 1)->name, "Stage left");

  EXPECT_EQ(run(show, Op::CreateBlindZone{1, ZonePatch{std::nullopt, 0.5f}}),
            R"({"id":1,"laser_id":1,"request_token":T})");
  ASSERT_EQ(laser_of(show, 1)->blind_zones.size(), 1u);
  EXPECT_EQ(laser_of(show, 1)->blind_zones[0].power_reduction, 0.5f);

  // A copy of profile 1 is assigned to laser 1 and named in the reply.
  const std::string copy = run(show, Op::CreateProfile{1u, 1u, {}});
  EXPECT_EQ(copy, R"({"id":2,"request_token":T})");
  EXPECT_EQ(laser_of(show, 1)->laser_profile_id, 2u);

  EXPECT_EQ(run(show, Op::DeleteLaser{2}), R"({"id":null,"request_token":T})");
  EXPECT_EQ(laser_of(show, 2), nullptr);

  LaserConfigExport config;
  config.lasers = {laser_with(10), laser_with(11)};
  config.laser_profiles = {profile_with(5)};
  EXPECT_EQ(run(show, Op::ImportConfig{false, config}),
            R"({"group_count":0,"laser_count":2,"mode":"merge","profile_count":1,"request_token":T})");
  EXPECT_EQ(run(show, Op::ImportConfig{true, config}),
            R"({"group_count":0,"laser_count":2,"mode":"replace","profile_count":1,"request_token":T})");
}

TEST(LaserSetupRequests, ResetKeepsTheNameAndRestoresTheFactoryTuning) {
  ControlShow show(two_lasers());
  ProfilePatch tuned;
  tuned.pps = 45000;
  tuned.green_gamma = 3.0f;
  tuned.travel_dwells = DwellPatch{std::nullopt, std::nullopt, std::nullopt, 7};
  EXPECT_EQ(run(show, Op::UpdateProfile{1, tuned}), R"({"id":1,"request_token":T})");
  EXPECT_EQ(profile_of(show, 1)->pps, 45000u);
  EXPECT_EQ(profile_of(show, 1)->travel_dwells.lit_after_travel_us, 7u);

  EXPECT_EQ(run(show, Op::ResetProfile{1}), R"({"id":1,"request_token":T})");
  const auto* reset = profile_of(show, 1);
  EXPECT_EQ(reset->name, "Club");
  EXPECT_EQ(reset->pps, 30000u);
  EXPECT_EQ(reset->red_gamma, 2.2f);
  EXPECT_EQ(reset->green_gamma, 2.2f);
  EXPECT_EQ(reset->blue_gamma, 2.2f);
  EXPECT_EQ(reset->travel_dwells.lit_after_travel_us, 65u);
  EXPECT_EQ(reset->beam_appearance.scan_angle, 0.7853982f);
  engine::laser_profile::LaserProfile factory = profile_with(1, "Club");
  EXPECT_EQ(*reset, factory);
}

TEST(LaserSetupRequests, TheShowThreadChecksAgainstItsLiveSetup) {
  ControlShow show(two_lasers());
  LaserPatch rename;
  rename.name = "Gone";
  auto applied = apply_setup(show, Op::UpdateLaser{2, rename});
  ASSERT_TRUE(applied);
  Request request(std::move(*applied));
  // Another client deletes the laser before the request arrives.
  show.pipeline->handle_command(
      PipelineCommand{PipelineCommand::Laser{LaserCommand{LaserCommand::RemoveLaser{2}}}});
  show.send(request.take_sent());
  EXPECT_EQ(reply_text(request.poll(show.state)), "error laser_not_found: laser 2 not found");
}

TEST(LaserSetupRequests, PatchesBecomeCommandsInAFixedOrder) {
  LaserPatch patch;
  patch.ponk = PonkPatch{true};
  patch.corners = LaserCorners{};
  patch.name = "Front";
  const auto commands = laser_patch_commands(4, patch);
  std::vector<std::size_t> kinds;
  for (const auto& c : commands) {
    const auto* laser = std::get_if<PipelineCommand::Laser>(&c.value);
    ASSERT_NE(laser, nullptr);
    kinds.push_back(laser->command.value.index());
  }
  using V = LaserCommand::Variant;
  EXPECT_EQ(kinds, (std::vector<std::size_t>{V(LaserCommand::RenameLaser{}).index(),
                                             V(LaserCommand::SetLaserCorners{}).index(),
                                             V(LaserCommand::SetLaserPonkOutput{}).index()}));
  EXPECT_TRUE(laser_patch_commands(4, LaserPatch{}).empty());

  // Syphon and Spout give no command; the validation refuses them first.
  LaserPatch streams;
  streams.syphon = StreamPatch{true, std::nullopt};
  streams.ndi = StreamPatch{true, StreamResolution{640, 480}};
  EXPECT_EQ(laser_patch_commands(4, streams).size(), 2u);

  // Every key of a full profile patch gives one command, nested keys each
  // their own; the reset patch names all but the name.
  EXPECT_EQ(profile_patch_commands(1, reset_patch(profile_with(1))).size(), 24u);
  ProfilePatch dwell;
  dwell.travel_dwells = DwellPatch{std::nullopt, 3, std::nullopt, 70};
  const auto dwell_commands = profile_patch_commands(1, dwell);
  ASSERT_EQ(dwell_commands.size(), 2u);
  const auto& last = std::get<PipelineCommand::Output>(dwell_commands[1].value).command.value;
  ASSERT_TRUE(std::holds_alternative<OutputCommand::SetLaserProfileLitAfterTravel>(last));
  EXPECT_EQ(std::get<OutputCommand::SetLaserProfileLitAfterTravel>(last).micros, 70u);
}

TEST(LaserSetupRequests, TheReplyIsTheFirstPayloadCarryingTheToken) {
  const auto payload = [](json::Value token) {
    json::Object members;
    members.push_back({"request_token", std::move(token)});
    members.push_back({"id", json::Value(std::uint64_t{9})});
    return std::make_shared<const json::Value>(json::Value(std::move(members)));
  };
  CommandReceipts receipts;
  receipts.push(CommandReceipt{std::nullopt, nullptr, 5});
  receipts.push(CommandReceipt{std::nullopt, payload(json::Value("5")), 6});
  receipts.push(CommandReceipt{std::nullopt, payload(json::Value(5.0)), 7});
  receipts.push(CommandReceipt{std::nullopt, payload(json::Value(std::int64_t{-5})), 8});
  receipts.push(CommandReceipt{std::nullopt, std::make_shared<const json::Value>(json::Object{}), 9});
  EXPECT_FALSE(laser_setup_reply(receipts, 5));

  receipts.push(CommandReceipt{std::nullopt, payload(json::Value(std::uint64_t{5})), 10});
  receipts.push(CommandReceipt{std::nullopt, payload(json::Value(std::uint64_t{5})), 11});
  const auto reply = laser_setup_reply(receipts, 5);
  ASSERT_TRUE(reply);
  EXPECT_EQ(json::to_text(*reply), R"({"request_token":5,"id":9})");
  EXPECT_FALSE(laser_setup_reply(receipts, 6));
}

}  // namespace
