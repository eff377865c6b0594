// Command tracking: the token counter, the acknowledgement's answers over
// receipts that arrive, fail or never come, and requests settled over the
// real pipeline.

#include <gtest/gtest.h>

#include <limits>

#include "engine/json/writer.hpp"
#include "runtime/dac/arming_gate.hpp"
#include "runtime/pipeline/command/tokens.hpp"
#include "runtime/pipeline/config.hpp"
#include "support/control_show.hpp"

namespace acknowledgement_test {

using namespace quorvexia::runtime;
using quorvexia::runtime::testing::ControlShow;
using quorvexia::runtime::testing::FakeShowThread;
using quorvexia::runtime::testing::Reply;
using quorvexia::runtime::testing::Request;
using quorvexia::runtime::testing::tracked_token;
namespace json = quorvexia::engine::json;

PipelineCommand set_bpm(float bpm) {
  return PipelineCommand::control(ControlCommand{ControlCommand::SetBpm{bpm}});
}
PipelineCommand delete_clip(std::uint64_t id) {
  return PipelineCommand::from(ClipCommand{ClipCommand::DeleteClip{id}});
}
template <class... C>
std::vector<PipelineCommand> list(C&&... c) {
  std::vector<PipelineCommand> out;
  (out.push_back(std::forward<C>(c)), ...);
  return out;
}
MutationOutcome commands(std::vector<PipelineCommand> list, Snapshot snapshot) {
  return MutationOutcome(outcome::Commands{std::move(list), std::move(snapshot)});
}
std::vector<std::uint64_t> waiting(const CommandAcknowledgement& a) {
  return {a.waiting().begin(), a.waiting().end()};
}
std::string reply_text(const Reply& reply) {
  if (!reply) return "error " + std::string(wire_name(reply.error().code)) + ": " + reply.error().message;
  return *reply ? json::to_text(**reply) : "no body";
}

TEST(Tokens, TheCounterSkipsZeroWhenItWraps) {
  set_next_clip_edit_token_for_testing(std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(next_clip_edit_token(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(next_clip_edit_token(), 1u);
  EXPECT_EQ(next_clip_edit_token(), 2u);
  // Tracking takes from the same counter, one token per command in order.
  auto tracked = ControlContext::track_commands(list(set_bpm(100), set_bpm(110)));
  ASSERT_EQ(tracked.commands.size(), 2u);
  EXPECT_EQ(tracked_token(tracked.commands[0]), 3u);
  EXPECT_EQ(tracked_token(tracked.commands[1]), 4u);
  EXPECT_EQ(waiting(tracked.acknowledgement), (std::vector<std::uint64_t>{3, 4}));
  auto one = ControlContext::track_commands(set_bpm(90));
  EXPECT_EQ(waiting(one.acknowledgement), (std::vector<std::uint64_t>{5}));
}

TEST(Acknowledgement, AnswersFromTheReceiptsEachStateHolds) {
  const ControlError x{ErrorCode::ClipNotFound, "clip 4 no longer exists"};
  const ControlError y{ErrorCode::LayerNotFound, "clip layer no longer exists"};
  FakeShowThread show;

  // a answered in state 1; b refused with X and c with Y in state 2: the
  // first refused in request order decides, and both leave.
  CommandAcknowledgement abc({11, 12, 13});
  show.receipt(11);
  EXPECT_TRUE(std::holds_alternative<acknowledgement::Pending>(abc.poll(show.publish())));
  EXPECT_EQ(waiting(abc), (std::vector<std::uint64_t>{12, 13}));
  show.receipt(13, y);
  show.receipt(12, x);
  auto failed = abc.poll(show.publish());
  ASSERT_TRUE(std::holds_alternative<acknowledgement::Failed>(failed));
  EXPECT_EQ(std::get<acknowledgement::Failed>(failed).error, x);
  EXPECT_TRUE(waiting(abc).empty());

  // A refusal fails the request at once, even while an earlier token waits.
  CommandAcknowledgement refused_late({21, 22});
  show.receipt(22, y);
  failed = refused_late.poll(show.publish());
  ASSERT_TRUE(std::holds_alternative<acknowledgement::Failed>(failed));
  EXPECT_EQ(std::get<acknowledgement::Failed>(failed).error, y);
  EXPECT_EQ(waiting(refused_late), (std::vector<std::uint64_t>{21}));

  // Three commands answered over two states: pending, then acknowledged;
  // tokens answered earlier are not looked for again.
  CommandAcknowledgement three({31, 32, 33});
  show.receipt(32);
  EXPECT_TRUE(std::holds_alternative<acknowledgement::Pending>(three.poll(show.publish())));
  EXPECT_EQ(waiting(three), (std::vector<std::uint64_t>{31, 33}));
  show.receipt(33);
  show.receipt(31);
  EXPECT_TRUE(std::holds_alternative<acknowledgement::Acknowledged>(three.poll(show.publish())));

  // A full history whose oldest receipts are retired: the oldest live one
  // (inside the first chunk, past its retired entries) is still found, one
  // pushed out is not.
  FakeShowThread full;
  full.other_receipts(5);
  full.receipt(61);
  full.other_receipts(CommandReceipts::kLimit - 1);
  ASSERT_EQ(full.receipts.first(), 5u);
  CommandAcknowledgement oldest({61});
  EXPECT_TRUE(std::holds_alternative<acknowledgement::Acknowledged>(oldest.poll(full.publish())));
  full.other_receipts(1);
  CommandAcknowledgement evicted({61});
  EXPECT_TRUE(std::holds_alternative<acknowledgement::Pending>(evicted.poll(full.publish())));

  // No tokens: acknowledged at once, whatever the state.
  CommandAcknowledgement none;
  EXPECT_TRUE(
      std::holds_alternative<acknowledgement::Acknowledged>(none.poll(PipelineState::make_default())));
  // Tokens but no receipts at all: pending, nothing removed.
  CommandAcknowledgement early({41});
  EXPECT_TRUE(std::holds_alternative<acknowledgement::Pending>(early.poll(PipelineState::make_default())));
  EXPECT_EQ(waiting(early), (std::vector<std::uint64_t>{41}));
}

TEST(ControlShowRoad, RequestsSettleIndependentlyOnTheRealPipeline) {
  ControlShow show;
  Request bpm(commands(list(set_bpm(128.5f)), Snapshot{snapshot::Bpm{}}));
  Request missing(commands(list(set_bpm(90.0f), delete_clip(99)), Snapshot{snapshot::Bpm{}}));
  auto sent = missing.take_sent();
  for (auto& c : bpm.take_sent()) sent.push_back(std::move(c));
  show.send(std::move(sent));

  // The second request's refusal is its own; the first renders from the
  // state that acknowledged its command (the later BPM of both).
  const auto& refused = missing.poll(show.state);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(reply_text(*refused), "error clip_not_found: clip 99 no longer exists");
  const auto& answered = bpm.poll(show.state);
  ASSERT_TRUE(answered.has_value());
  EXPECT_EQ(reply_text(*answered), R"({"bpm":128.5})");

  // An empty command list settles at the first poll, from that state.
  Request empty(commands(list(), Snapshot{snapshot::Bpm{}}));
  EXPECT_TRUE(empty.take_sent().empty());
  const auto& at_once = empty.poll(show.publish());
  ASSERT_TRUE(at_once.has_value());
  EXPECT_EQ(reply_text(*at_once), R"({"bpm":128.5})");
}

TEST(ControlShowRoad, AReceiptPushedOutBeforeTheFirstPollLeavesTheRequestPending) {
  ControlShow show;
  Request late(commands(list(set_bpm(140.0f)), Snapshot{snapshot::Bpm{}}));
  auto sent = late.take_sent();
  const std::uint64_t token = tracked_token(sent.at(0));
  show.pipeline->handle_command(std::move(sent.at(0)));
  ASSERT_NE(show.pipeline->command_receipts.find(token), nullptr);
  for (std::uint64_t i = 0; i < CommandReceipts::kLimit; ++i) {
    show.pipeline->handle_command(PipelineCommand::tracked(set_bpm(140.0f), next_clip_edit_token()));
  }
  show.publish();
  EXPECT_FALSE(late.poll(show.state).has_value());
  EXPECT_EQ(waiting(late.acknowledgement()), (std::vector<std::uint64_t>{token}));
  // Later states do not bring it back: the transport's time limit answers.
  EXPECT_FALSE(late.poll(show.publish()).has_value());
}

TEST(ControlShowRoad, TheScriptedShowThreadDecidesWhatArmingReplies) {
  FakeShowThread show;
  DacState connecting;
  connecting.device.stable_id = "d1";
  connecting.connecting = true;
  show.set_dacs({connecting});
  auto arm = [] {
    return PipelineCommand{PipelineCommand::Output{OutputCommand{OutputCommand::ArmDac{"d1"}}}};
  };

  // Sent, not yet answered; answered while the DAC still connects.
  Request first(commands(list(arm()), Snapshot{snapshot::DacArm{"d1", true}}));
  show.send(first.take_sent());
  EXPECT_FALSE(first.poll(show.publish()).has_value());
  show.acknowledge_all();
  const auto& refused = first.poll(show.publish());
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(reply_text(*refused),
            "error dac_not_ready: dac 'd1' is still connecting; the laser stays disarmed");

  // Connected and armed by the time the next request is acknowledged.
  DacState connected = connecting;
  connected.connecting = false;
  connected.connected = true;
  show.set_dacs({connected});
  show.set_arming({dac::DacArmingState{"d1", std::nullopt, true, std::nullopt}});
  Request second(commands(list(arm()), Snapshot{snapshot::DacArm{"d1", true}}));
  show.send(second.take_sent());
  show.acknowledge_all();
  const auto& armed = second.poll(show.publish());
  ASSERT_TRUE(armed.has_value());
  EXPECT_EQ(reply_text(*armed), R"({"armed":true,"connected":true,"name":"d1"})");
  EXPECT_EQ(show.received.size(), 2u);
}

}  // namespace acknowledgement_test
