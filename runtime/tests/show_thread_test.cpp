// The show thread's edge: a failure parks and disarms every DAC, is logged
// and reported once, then the DACs are torn down; the handle's counters,
// states and its bounded stop. Few tests here start real threads.
#include <gtest/gtest.h>

#include "runtime/pipeline/loop/handle.hpp"
#include "support/eventually.hpp"
#include "support/log_capture.hpp"
#include "support/pipeline_fakes.hpp"

namespace show_thread_test {

using quorvexia::runtime::CommandQueueStats;
using quorvexia::runtime::ControlCommand;
using quorvexia::runtime::DacState;
using quorvexia::runtime::PipelineCommand;
using quorvexia::runtime::PipelineConfig;
using quorvexia::runtime::PipelineHandle;
using quorvexia::runtime::PipelineState;
using quorvexia::runtime::ShowThreadInputs;
using quorvexia::runtime::testing::eventually;
using quorvexia::runtime::testing::FakeTick;
using quorvexia::runtime::testing::LogCapture;
using quorvexia::runtime::testing::PipelineRig;
namespace engine = quorvexia::engine;

DacState named_dac(std::string name) {
  DacState d;
  d.device.stable_id = std::move(name);
  return d;
}

// Runs the thread body on the test's own thread with a failing tick.
std::vector<std::string> run_failing_body(PipelineRig& rig, FakeTick::Failure failure) {
  rig.tick->failure = failure;
  rig.dacs->states = {named_dac("a"), named_dac("b")};
  auto [tx, rx] = quorvexia::runtime::make_command_channel();
  auto [stx, srx] = quorvexia::runtime::make_state_channel();
  PipelineConfig config;
  config.uncapped = true;  // tick on the first pass
  quorvexia::runtime::run_show_thread(ShowThreadInputs{
      std::move(config), rig.services(), std::move(rx), std::move(stx), std::make_shared<CommandQueueStats>(),
      std::make_shared<std::atomic<bool>>(false), std::make_shared<std::atomic<std::uint64_t>>(0)});
  return rig.dacs->calls;
}

TEST(ShowThread, AFailingTickParksAndDisarmsEveryDacThenTearsDown) {
  LogCapture capture;
  PipelineRig rig;
  const auto calls = run_failing_body(rig, FakeTick::Failure::Standard);
  EXPECT_EQ(capture.count("Pipeline thread panicked: render exploded"), 1u);
  const std::vector<std::string> expected = {"park a", "disarm a pipeline panic", "park b",
                                             "disarm b pipeline panic", "shutdown"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(rig.reports->taken(), std::vector<std::string>{"pipeline_panic: render exploded"});
}

TEST(ShowThread, AFailureWithoutTextIsAnUnknownPanic) {
  LogCapture capture;
  PipelineRig rig;
  const auto calls = run_failing_body(rig, FakeTick::Failure::Unknown);
  EXPECT_EQ(capture.count("Pipeline thread panicked: unknown panic"), 1u);
  EXPECT_EQ(calls.back(), "shutdown");
  EXPECT_EQ(rig.reports->taken(), std::vector<std::string>{"pipeline_panic: unknown panic"});
}

TEST(ShowThread, AStoppedLoopTearsDownWithoutParkingOrReports) {
  PipelineRig rig;
  rig.dacs->states = {named_dac("a")};
  auto [tx, rx] = quorvexia::runtime::make_command_channel();
  auto [stx, srx] = quorvexia::runtime::make_state_channel();
  quorvexia::runtime::run_show_thread(ShowThreadInputs{
      PipelineConfig{}, rig.services(), std::move(rx), std::move(stx), std::make_shared<CommandQueueStats>(),
      std::make_shared<std::atomic<bool>>(true), std::make_shared<std::atomic<std::uint64_t>>(0)});
  EXPECT_EQ(rig.dacs->calls, std::vector<std::string>{"shutdown"});
  EXPECT_TRUE(rig.reports->taken().empty());
}

TEST(PipelineHandle, StartsWithTheDefaultStateAndCountsSendsAfterTheEnd) {
  PipelineRig rig;
  rig.tick->failure = FakeTick::Failure::Hang;
  PipelineConfig config;
  config.uncapped = true;
  auto handle = PipelineHandle::start(std::move(config), rig.services());
  // The first tick hangs, so nothing is published yet.
  ASSERT_TRUE(eventually([&] { return rig.tick->ticks.load() == 1; }));
  const PipelineState& state = handle->poll_state();
  EXPECT_FALSE(handle->state_received());
  EXPECT_EQ(state.bpm, 120.0f);
  EXPECT_TRUE(state.clips->empty());

  // A send while the thread runs (its tick still hangs, so it cannot have
  // ended yet); then the thread ends with a failure, and a send after the
  // end is counted as failed.
  handle->send(PipelineCommand::control(ControlCommand{ControlCommand::Noop{}}));
  EXPECT_EQ(handle->stats().send_failures.load(), 0u);
  rig.tick->failure = FakeTick::Failure::Standard;
  rig.tick->release = true;
  ASSERT_TRUE(eventually([&] { return handle->finished(); }));
  EXPECT_TRUE(rig.dacs->shut_down.load());
  const auto& stats = handle->stats();
  const auto queued = stats.queued.load();
  const auto sent = stats.sent.load();
  const auto edits = handle->project_edits().count();
  handle->send(PipelineCommand::control(ControlCommand{ControlCommand::SetBpm{100.0f}}));
  EXPECT_EQ(stats.send_failures.load(), 1u);
  EXPECT_EQ(stats.queued.load(), queued);
  EXPECT_EQ(stats.sent.load(), sent);
  EXPECT_EQ(handle->project_edits().count(), edits);
}

TEST(PipelineHandle, PublishesStatesThatPollTakesNewestFirst) {
  PipelineRig rig;
  PipelineConfig config;
  config.uncapped = true;
  auto handle = PipelineHandle::start(std::move(config), rig.services());
  ASSERT_TRUE(eventually([&] {
    handle->poll_state();
    return handle->state_received();
  }));
  EXPECT_GE(handle->poll_state().state_builds, 1u);
}

TEST(PipelineHandle, TheShowThreadsLinesAreWrittenByTheLogWriter) {
  LogCapture capture;
  PipelineRig rig;
  auto handle = PipelineHandle::start(PipelineConfig{}, rig.services());
  ASSERT_TRUE(eventually([&] { return capture.count("Pipeline started, entering main loop") == 1; }));
  handle.reset();  // "Pipeline shutting down"
  std::vector<std::string> writers;
  for (const auto& line : capture.lines()) {
    if (line.message == "Pipeline started, entering main loop" || line.message == "Pipeline shutting down")
      writers.push_back(line.thread);
  }
  EXPECT_EQ(writers, (std::vector<std::string>{"log writer", "log writer"}));
}

TEST(PipelineHandle, DroppingAHandleWhoseThreadHangsGivesUpAfterThreeSeconds) {
  LogCapture capture;
  PipelineRig rig;
  rig.tick->failure = FakeTick::Failure::Hang;
  PipelineConfig config;
  config.uncapped = true;
  auto handle = PipelineHandle::start(std::move(config), rig.services());
  ASSERT_TRUE(eventually([&] { return rig.tick->ticks.load() == 1; }));
  handle.reset();
  EXPECT_EQ(capture.count("Pipeline did not stop within 3s"), 1u);
  rig.tick->release = true;  // let the detached thread finish before the rig goes
  EXPECT_TRUE(eventually([&] { return rig.dacs->shut_down.load(); }));
}

}  // namespace show_thread_test
