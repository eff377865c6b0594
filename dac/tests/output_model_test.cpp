#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "dac/presentation/output_model/blocking_fifo.hpp"
#include "dac/presentation/output_model/network_fifo.hpp"
#include "dac/presentation/output_model/udp_timed.hpp"
#include "dac/presentation/output_model/usb_frame_swap.hpp"
#include "support/loop_rig.hpp"
#include "support/points.hpp"

namespace quorvexia::dac {
namespace output_model_test {

using namespace std::chrono_literals;
using testing::frame_of;
using testing::LoopRig;

TEST(OutputModelControl, ControlMessagesAreOnlyWakeUps) {
  auto [tx, rx] = engine::make_channel<ControlMsg>();
  EXPECT_EQ(process_control_messages(rx), StepOutcome::Continue);
  (void)tx.send(ControlMsg::Arm);
  (void)tx.send(ControlMsg::Arm);
  EXPECT_EQ(process_control_messages(rx), StepOutcome::StateChanged);
  (void)tx.send(ControlMsg::Arm);
  (void)tx.send(ControlMsg::Arm);
  (void)tx.send(ControlMsg::Stop);
  (void)tx.send(ControlMsg::Disarm);
  EXPECT_EQ(process_control_messages(rx), StepOutcome::Stop);
  EXPECT_EQ(rx.size(), 1u);  // what came after the stop stays queued
}

TEST(OutputModelControl, WaitsStayResponsive) {
  LoopRig rig(DacFamily::EtherDream);
  LoopCtx ctx = rig.ctx(30000, true);
  EXPECT_EQ(ctx.sleep_with_control_check(Duration::zero()), std::nullopt);
  EXPECT_EQ(rig.clock.sleeps(), 0);
  EXPECT_EQ(ctx.sleep_with_control_check(5ms), std::nullopt);
  EXPECT_EQ(rig.clock.now() - rig.metrics->started_at(), 5ms);

  // A disarm arriving during a 10 ms wait closes the shutter within one 2 ms slice.
  rig.shutter = ShutterState::Open;
  const Instant start = rig.clock.now();
  std::optional<Instant> closed_at;
  rig.clock.set_on_sleep([&] {
    if (!rig.control->is_armed()) return;
    (void)rig.control->disarm();
  });
  const auto outcome = ctx.sleep_with_control_check(10ms);
  closed_at = rig.clock.now();
  EXPECT_EQ(outcome, StepOutcome::StateChanged);
  EXPECT_EQ(rig.shutter, ShutterState::Closed);
  EXPECT_EQ(rig.log->shutter_copy(), (std::vector<bool>{false}));
  EXPECT_LE(*closed_at - start, 2ms);

  // A stop ends any wait.
  rig.clock.set_on_sleep([&] { (void)rig.control->stop(); });
  EXPECT_EQ(ctx.sleep_with_control_check(10ms), StepOutcome::Stop);
}

TEST(OutputModelDrain, OnlyFifoDriversWithAnEstimatorAreWaitedFor) {
  LoopRig frame(DacFamily::Helios);
  LoopCtx fctx = frame.ctx(30000, true);
  drain_via_estimator(fctx, 1s);
  EXPECT_EQ(frame.clock.sleeps(), 0);

  LoopRig blind(DacFamily::Custom, std::nullopt, /*with_estimator=*/false);
  LoopCtx bctx = blind.ctx(30000, true);
  drain_via_estimator(bctx, 1s);
  EXPECT_EQ(blind.clock.sleeps(), 0);

  LoopRig fifo(DacFamily::EtherDream);
  fifo.fifo().estimator_.record_send(fifo.clock.now(), 1000, 10000);
  LoopCtx ctx = fifo.ctx(10000, true);
  const Instant start = fifo.clock.now();
  drain_via_estimator(ctx, 1s);
  EXPECT_GE(fifo.clock.now() - start, 100ms);
  EXPECT_LE(fifo.clock.now() - start, 105ms);
}

TEST(OutputModelDrain, BlankingSendsSixteenBlankPointsEvenDisarmed) {
  for (DacType type : {DacType(DacFamily::EtherDream), DacType(DacFamily::Helios)}) {
    LoopRig rig(type);
    rig.shutter = ShutterState::Open;
    LoopCtx ctx = rig.ctx(30000, false);
    drain_and_blank_default(ctx);
    EXPECT_EQ(rig.shutter, ShutterState::Closed);
    const auto writes = rig.log->writes_copy();
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].points.size(), 16u);
    for (const LaserPoint& p : writes[0].points) EXPECT_EQ(p, LaserPoint{});
  }
}

TEST(NetworkFifo, TopsUpToTheTarget) {
  struct Case {
    DacType type;
    std::uint64_t expected;
  };
  for (const Case& c : {Case{DacFamily::EtherDream, 1400}, Case{DacFamily::LaserCubeNetwork, 80}}) {
    LoopRig rig(c.type);
    rig.fifo().estimator_.record_send(rig.clock.now(), 1000, 30000);
    NetworkFifoAdapter adapter(caps_for_dac_type(c.type).max_points_per_chunk);
    LoopCtx ctx = rig.ctx(30000, true);
    EXPECT_EQ(adapter.step(ctx), StepOutcome::Continue);
    const auto writes = rig.log->writes_copy();
    ASSERT_EQ(writes.size(), 1u) << c.type.debug_string();
    EXPECT_EQ(writes[0].points.size(), c.expected);
    EXPECT_GT(rig.metrics->last_write_ns(), 0u);
  }
}

TEST(NetworkFifo, AfterARateChangeAtLeastOneMinimumChunk) {
  struct Case {
    std::uint32_t before, after;
    std::uint64_t minimum;
  };
  for (const Case& c : {Case{20000, 30000, 150}, Case{2000, 1000, 16}}) {
    LoopRig rig(DacFamily::EtherDream);
    NetworkFifoAdapter adapter(1799);
    LoopCtx first = rig.ctx(c.before, true);
    ASSERT_EQ(adapter.step(first), StepOutcome::Continue);
    rig.fifo().estimator_.record_send(rig.clock.now(), 5000, c.before);  // the buffer is over full
    LoopCtx second = rig.ctx(c.after, true);
    ASSERT_EQ(adapter.step(second), StepOutcome::Continue);
    const auto writes = rig.log->writes_copy();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].points.size(), c.minimum) << c.after;
  }
}

TEST(NetworkFifo, OverTheTargetSleepsOffTheExcess) {
  LoopRig rig(DacFamily::EtherDream);
  rig.fifo().estimator_.record_send(rig.clock.now(), 2500, 30000);
  NetworkFifoAdapter adapter(1799);
  LoopCtx ctx = rig.ctx(30000, true);
  const Instant start = rig.clock.now();
  EXPECT_EQ(adapter.step(ctx), StepOutcome::Continue);
  EXPECT_EQ(rig.log->write_count(), 0u);
  EXPECT_EQ(rig.clock.now() - start, from_seconds(100.0 / 30000.0));
}

TEST(NetworkFifo, ZeroCeilingStillAllowsOnePoint) {
  LoopRig rig(DacFamily::EtherDream);
  rig.fifo().ceiling = 0;
  NetworkFifoAdapter adapter(1799);
  LoopCtx ctx = rig.ctx(30000, true);
  EXPECT_EQ(adapter.step(ctx), StepOutcome::Continue);
  const auto writes = rig.log->writes_copy();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].points.size(), 1u);
}

TEST(NetworkFifo, TwoSecondsOfWouldBlockIsADisconnect) {
  LoopRig rig(DacFamily::EtherDream);
  rig.log->block_writes = true;
  NetworkFifoAdapter adapter(1799);
  LoopCtx ctx = rig.ctx(30000, true);
  const Instant start = rig.clock.now();
  EXPECT_EQ(adapter.step(ctx), StepOutcome::Reconnect);
  EXPECT_GE(rig.clock.now() - start, 2s);
  EXPECT_LT(rig.clock.now() - start, 2s + 1ms);
  EXPECT_EQ(rig.log->disconnects, 1);
  ASSERT_EQ(rig.errors.size(), 1u);
  EXPECT_EQ(rig.errors[0].message(), "disconnected: write stalled: continuous WouldBlock");
}

TEST(NetworkFifo, WriteErrorsDecideBetweenStopAndReconnect) {
  struct Case {
    Error error;
    StepOutcome outcome;
    int disconnects;
    std::size_t hooked;
  };
  for (const Case& c : {Case{Error::stopped(), StepOutcome::Stop, 0, 0},
                        Case{Error::disconnected("cable"), StepOutcome::Reconnect, 0, 1},
                        Case{Error::backend("io"), StepOutcome::Reconnect, 1, 1}}) {
    LoopRig rig(DacFamily::EtherDream);
    rig.log->write_results.push_back(fail(c.error));
    NetworkFifoAdapter adapter(1799);
    LoopCtx ctx = rig.ctx(30000, true);
    EXPECT_EQ(adapter.step(ctx), c.outcome) << c.error;
    EXPECT_EQ(rig.log->disconnects, c.disconnects);
    EXPECT_EQ(rig.errors.size(), c.hooked);
  }
}

TEST(UdpTimed, AfterAStallTheDeadlineLagsAtMostThreePeriods) {
  LoopRig rig(DacFamily::Idn);
  UdpTimedAdapter adapter(179, rig.clock);
  const Instant t0 = rig.clock.now();
  LoopCtx ctx = rig.ctx(10000, true);  // 100 points every 10 ms
  ASSERT_EQ(adapter.step(ctx), StepOutcome::Continue);
  EXPECT_EQ(adapter.period(), 10ms);
  rig.clock.advance(100ms);  // the scheduler stalled
  const Instant stalled = rig.clock.now();
  ASSERT_EQ(adapter.step(ctx), StepOutcome::Continue);
  EXPECT_EQ(adapter.next_deadline(), stalled - 30ms);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(adapter.step(ctx), StepOutcome::Continue);
  EXPECT_EQ(rig.clock.now(), stalled);  // four more back to back, no wait
  EXPECT_EQ(rig.log->write_count(), 6u);
  ASSERT_EQ(adapter.step(ctx), StepOutcome::Continue);
  EXPECT_GE(rig.clock.now(), t0 + 110ms);  // then it waits again
  EXPECT_LE(rig.clock.now(), t0 + 110ms + 20us);
}

TEST(UdpTimed, SliceSizeAndPeriodFollowTheRate) {
  LoopRig rig(DacFamily::Idn);
  UdpTimedAdapter adapter(179, rig.clock);
  LoopCtx fast = rig.ctx(100000, true);
  ASSERT_EQ(adapter.step(fast), StepOutcome::Continue);
  EXPECT_EQ(rig.log->writes_copy().back().points.size(), 179u);
  EXPECT_EQ(adapter.period(), 1790us);

  LoopRig idle(DacFamily::Idn);
  UdpTimedAdapter zero(179, idle.clock);
  LoopCtx none = idle.ctx(0, true);
  EXPECT_EQ(zero.step(none), StepOutcome::Continue);
  EXPECT_EQ(idle.log->write_count(), 0u);
}

TEST(UsbFrameSwap, TransientErrorsAreRetriedThreeTimes) {
  for (int failures : {3, 4}) {
    LoopRig rig(DacFamily::Helios);
    rig.pipeline->submit_frame(frame_of(100, 1));
    for (int i = 0; i < failures; ++i) rig.log->write_results.push_back(fail(Error::backend("usb timeout")));
    UsbFrameSwapAdapter adapter;
    LoopCtx ctx = rig.ctx(30000, true);
    StepOutcome last = StepOutcome::Continue;
    for (int i = 0; i < 4; ++i) last = adapter.step(ctx);
    if (failures == 3) {
      EXPECT_EQ(last, StepOutcome::Continue);
      EXPECT_EQ(adapter.retries(), 0u);
      EXPECT_EQ(rig.log->write_count(), 1u);
      EXPECT_EQ(rig.log->disconnects, 0);
    } else {
      EXPECT_EQ(last, StepOutcome::Reconnect);
      EXPECT_EQ(rig.log->disconnects, 1);
      ASSERT_EQ(rig.errors.size(), 1u);
      EXPECT_EQ(rig.errors[0].message(), "backend error: usb timeout");
    }
  }
}

TEST(UsbFrameSwap, WaitsHalfAFrameAfterAWrite) {
  const TransitionFn none_needed = [](const LaserPoint&, const LaserPoint&, std::uint32_t) {
    return std::optional(std::vector<LaserPoint>{});
  };
  LoopRig rig(DacFamily::Helios, std::nullopt, true, none_needed);
  rig.pipeline->submit_frame(frame_of(1000, 1));
  UsbFrameSwapAdapter adapter;
  LoopCtx ctx = rig.ctx(30000, true);
  const Instant start = rig.clock.now();
  ASSERT_EQ(adapter.step(ctx), StepOutcome::Continue);
  ASSERT_EQ(rig.log->writes_copy()[0].points.size(), 1000u);
  EXPECT_EQ(rig.clock.now() - start, from_seconds(1000.0 / 30000.0 * 0.5));

  rig.log->ready_answers = {false};
  const Instant poll = rig.clock.now();
  EXPECT_EQ(adapter.step(ctx), StepOutcome::Continue);
  EXPECT_EQ(rig.clock.now() - poll, 1ms);
  EXPECT_EQ(rig.log->write_count(), 1u);
}

TEST(BlockingFifo, ChunksOf512AndNothingWhileDisarmed) {
  LoopRig rig(DacFamily::LaserCubeUsb);
  BlockingFifoAdapter adapter(4096);
  LoopCtx disarmed = rig.ctx(30000, false);
  const Instant start = rig.clock.now();
  EXPECT_EQ(adapter.step(disarmed), StepOutcome::Continue);
  EXPECT_EQ(rig.log->write_count(), 0u);
  EXPECT_EQ(rig.clock.now() - start, 2ms);

  LoopCtx armed = rig.ctx(30000, true);
  EXPECT_EQ(adapter.step(armed), StepOutcome::Continue);
  ASSERT_EQ(rig.log->write_count(), 1u);
  EXPECT_EQ(rig.log->writes_copy()[0].points.size(), 512u);
}

TEST(BlockingFifo, WouldBlockDuringADisarmClosesTheShutter) {
  LoopRig rig(DacFamily::LaserCubeUsb);
  BlockingFifoAdapter adapter(4096);
  LoopCtx ctx = rig.ctx(30000, true);
  rig.shutter = ShutterState::Open;
  (void)rig.control->disarm();  // arrives while the write waits
  rig.log->write_results.push_back(WriteOutcome::WouldBlock);
  EXPECT_EQ(adapter.step(ctx), StepOutcome::StateChanged);
  EXPECT_EQ(rig.shutter, ShutterState::Closed);
  EXPECT_EQ(rig.log->shutter_copy(), (std::vector<bool>{false}));
}

}  // namespace output_model_test
}  // namespace quorvexia::dac
