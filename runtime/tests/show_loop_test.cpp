// Passes of the show loop on a manual clock: the drain budget, tick
// scheduling and re-basing, state offers, the timing line, the heartbeat and
// the ways the loop ends.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/pipeline/loop/handle.hpp"
#include "support/log_capture.hpp"
#include "support/pipeline_fakes.hpp"

namespace show_loop_test {

using quorvexia::runtime::CommandQueueStats;
using quorvexia::runtime::CommandSender;
using quorvexia::runtime::ControlCommand;
using quorvexia::runtime::Pipeline;
using quorvexia::runtime::PipelineCommand;
using quorvexia::runtime::PipelineConfig;
using quorvexia::runtime::PipelineState;
using quorvexia::runtime::testing::LogCapture;
using quorvexia::runtime::testing::PipelineRig;
namespace engine = quorvexia::engine;

struct CountingHandlers : quorvexia::runtime::CommandHandlers {
  void handle_control_command(Pipeline&, ControlCommand) override { ++controls; }
  int controls = 0;
};

// A loop on real channels, driven pass by pass.
struct LoopRig {
  explicit LoopRig(PipelineConfig config = {}) {
    auto [tx, rx] = quorvexia::runtime::make_command_channel();
    auto [stx, srx] = quorvexia::runtime::make_state_channel();
    commands.emplace(std::move(rx));
    states.emplace(std::move(stx));
    state_reader.emplace(std::move(srx));
    sender.emplace(std::move(tx), stats);
    pipeline = rig.build(std::move(config), handlers);
  }
  bool pass() {
    Pipeline::LoopIo io{*commands, *states, *stats, stop};
    return pipeline->run_pass(io);
  }
  // Moves the clock to the next tick deadline, so the pass waits for nothing.
  void to_deadline() { rig.clock->advance(pipeline->frame_period()); }
  void send_noops(int n) {
    for (int i = 0; i < n; ++i)
      sender->send(PipelineCommand::control(ControlCommand{ControlCommand::Noop{}}));
  }

  PipelineRig rig;
  std::shared_ptr<CountingHandlers> handlers = std::make_shared<CountingHandlers>();
  std::shared_ptr<CommandQueueStats> stats = std::make_shared<CommandQueueStats>();
  std::optional<quorvexia::runtime::CommandReceiver> commands;
  std::optional<quorvexia::runtime::StateSender> states;
  std::optional<quorvexia::runtime::StateReceiver> state_reader;
  std::optional<CommandSender> sender;
  std::atomic<bool> stop{false};
  std::unique_ptr<Pipeline> pipeline;
};

TEST(ShowLoop, DrainsAtMost64CommandsAPassWhileTicksGoOn) {
  LoopRig loop;
  loop.send_noops(200);
  const std::uint64_t handled_after[] = {64, 128, 192, 200};
  const std::uint64_t saturated_after[] = {1, 2, 3, 3};
  for (int i = 0; i < 4; ++i) {
    loop.to_deadline();
    ASSERT_TRUE(loop.pass());
    EXPECT_EQ(static_cast<std::uint64_t>(loop.handlers->controls), handled_after[i]) << i;
    EXPECT_EQ(loop.pipeline->command_queue_snapshot.saturated_passes, saturated_after[i]) << i;
    EXPECT_EQ(loop.rig.tick->ticks.load(), i + 1) << i;
  }
  const auto& snap = loop.pipeline->command_queue_snapshot;
  EXPECT_EQ(snap.queued, 0u);
  EXPECT_EQ(snap.received, 200u);
  EXPECT_EQ(snap.sent, 200u);
  EXPECT_EQ(snap.peak_queued, 200u);
  EXPECT_EQ(snap.last_batch_len, 8u);
}

TEST(ShowLoop, CommandsBeyondTheQueuesCapacityAreCountedAsSendFailures) {
  LogCapture capture;
  constexpr auto kCapacity = quorvexia::runtime::kCommandQueueCapacity;
  LoopRig loop;
  loop.send_noops(static_cast<int>(kCapacity) + 3);
  EXPECT_EQ(loop.stats->send_failures.load(), 3u);
  EXPECT_EQ(loop.stats->queued.load(), kCapacity);
  EXPECT_EQ(capture.count("Pipeline command dropped"), 1u);
  while (loop.stats->queued.load() > 0) {
    loop.to_deadline();
    ASSERT_TRUE(loop.pass());
  }
  EXPECT_EQ(static_cast<std::size_t>(loop.handlers->controls), kCapacity);
}

TEST(ShowLoop, FramePeriodFollowsTheRate) {
  LoopRig loop;
  loop.pipeline->frame_rate = 1;
  EXPECT_EQ(loop.pipeline->frame_period(), std::chrono::seconds(1));
  loop.pipeline->frame_rate = 60;
  EXPECT_EQ(loop.pipeline->frame_period(), std::chrono::nanoseconds(16'666'666));
  loop.pipeline->uncapped = true;
  EXPECT_EQ(loop.pipeline->frame_period(), std::chrono::nanoseconds(0));
}

TEST(ShowLoop, ALatePassTicksOnceAndRebasesTheSchedule) {
  LoopRig loop;
  const auto period = loop.pipeline->frame_period();
  loop.rig.clock->advance(period * 7 / 2);
  ASSERT_TRUE(loop.pass());
  EXPECT_EQ(loop.rig.tick->ticks.load(), 1);
  EXPECT_EQ(loop.pipeline->tick_schedule_base, loop.rig.clock->now());
  // The next deadline counts from that tick.
  loop.rig.clock->advance(period - std::chrono::nanoseconds(1));
  ASSERT_TRUE(loop.pass());
  EXPECT_EQ(loop.rig.tick->ticks.load(), 1);
  loop.rig.clock->advance(std::chrono::nanoseconds(1));
  ASSERT_TRUE(loop.pass());
  EXPECT_EQ(loop.rig.tick->ticks.load(), 2);
}

TEST(ShowLoop, AfterARefusedStateOnePassBuildsNone) {
  LoopRig loop;
  const std::uint64_t builds_after[] = {1, 2, 2, 3};
  for (int i = 0; i < 4; ++i) {
    loop.to_deadline();
    ASSERT_TRUE(loop.pass());
    EXPECT_EQ(loop.pipeline->state_builds, builds_after[i]) << i;
  }
  // The state waiting in the slot is the first one built.
  auto waiting = loop.state_reader->try_receive();
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->state_builds, 1u);
}

TEST(ShowLoop, PerfEnvironmentVariableTurnsOnTheTimingLine) {
  LogCapture capture;
  ::setenv("QUORVEXIA_PERF_ALL", "", 1);
  {
    LoopRig loop;
    loop.to_deadline();
    ASSERT_TRUE(loop.pass());
  }
  ::unsetenv("QUORVEXIA_PERF_ALL");
  EXPECT_EQ(capture.count("[PERF_TICK] tick_us=0 cmd_us=0 cmd_n=0"), 1u);
  {
    LoopRig loop;
    loop.to_deadline();
    ASSERT_TRUE(loop.pass());
  }
  EXPECT_EQ(capture.count("[PERF_TICK]"), 1u);
}

TEST(ShowLoop, EveryPassStampsTheHeartbeat) {
  LoopRig loop;
  loop.rig.clock->advance(std::chrono::seconds(3));
  const auto& heartbeat = *loop.pipeline->services.heartbeat;
  EXPECT_TRUE(heartbeat.stalled());
  ASSERT_TRUE(loop.pass());
  EXPECT_FALSE(heartbeat.stalled());
}

TEST(ShowLoop, EndsOnTheStopFlagAndOnAClosedChannel) {
  LogCapture capture;
  {
    LoopRig loop;
    loop.stop = true;
    EXPECT_FALSE(loop.pass());
    EXPECT_EQ(loop.rig.tick->ticks.load(), 0);
  }
  {
    LoopRig loop;
    loop.send_noops(2);
    loop.sender.reset();
    loop.to_deadline();
    EXPECT_FALSE(loop.pass());  // the drain finds the channel closed
    EXPECT_EQ(loop.handlers->controls, 2);
  }
  EXPECT_EQ(capture.count("Pipeline shutting down"), 2u);
}

TEST(ShowLoop, CountsProjectEditsHandedToTheDispatcher) {
  LoopRig loop;
  loop.sender->send(PipelineCommand::control(ControlCommand{ControlCommand::SetBpm{90.0f}}));
  loop.send_noops(1);
  loop.to_deadline();
  ASSERT_TRUE(loop.pass());
  EXPECT_EQ(loop.pipeline->project_edits_applied, 1u);
  EXPECT_EQ(loop.stats->project_edits->load(), 1u);
}

}  // namespace show_loop_test
