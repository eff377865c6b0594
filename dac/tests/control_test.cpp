#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dac/presentation/frame_session.hpp"
#include "dac/session/control.hpp"
#include "dac/session/metrics.hpp"
#include "dac/session/reconnect_config.hpp"
#include "engine/util/guarded.hpp"
#include "support/fake_clock.hpp"

namespace quorvexia::dac {
namespace control_test {

using namespace std::chrono_literals;

struct Block {
  Block() {
    auto [tx, rx_] = engine::make_channel<ControlMsg>();
    rx.emplace(std::move(rx_));
    control.emplace(std::make_shared<SessionShared>(std::move(tx), 0ms, PpsState{30000, 7, 65535}));
  }
  std::vector<ControlMsg> drain() {
    std::vector<ControlMsg> out;
    while (auto m = rx->try_receive()) out.push_back(*m);
    return out;
  }
  std::optional<engine::Receiver<ControlMsg>> rx;
  std::optional<SessionControl> control;
};

TEST(SessionControl, ArmingWordCountsChanges) {
  Block b;
  SessionControl& c = *b.control;
  ASSERT_TRUE(c.arm().has_value());
  EXPECT_TRUE(c.is_armed());
  ASSERT_TRUE(c.arm().has_value());
  EXPECT_EQ(c.shared().armed_word.load(), 3u);
  EXPECT_TRUE(c.is_armed());
  ASSERT_TRUE(c.disarm().has_value());
  EXPECT_EQ(c.shared().armed_word.load(), 4u);
  EXPECT_FALSE(c.is_armed());
  EXPECT_EQ(b.drain(), (std::vector<ControlMsg>{ControlMsg::Arm, ControlMsg::Arm, ControlMsg::Disarm}));
}

TEST(SessionControl, PointRateStaysInTheActiveRange) {
  Block b;
  SessionControl& c = *b.control;
  auto low = c.set_pps(6);
  ASSERT_FALSE(low.has_value());
  EXPECT_EQ(low.error().message(), "invalid configuration: PPS 6 outside active backend range [7, 65535]");
  EXPECT_EQ(c.shared().pps_state.get().pps, 30000u);
  ASSERT_TRUE(c.set_pps(65535).has_value());
  EXPECT_EQ(c.shared().pps_state.get().pps, 65535u);
  EXPECT_TRUE(b.drain().empty());  // the scheduler reads the rate itself
}

TEST(SessionControl, AfterTheSchedulerIsGoneStateIsStillRecorded) {
  Block b;
  SessionControl& c = *b.control;
  b.rx.reset();  // the scheduler thread ended and dropped its queue
  auto armed = c.arm();
  ASSERT_FALSE(armed.has_value());
  EXPECT_EQ(armed.error().message(),
            "disconnected: desired session state recorded, but scheduler notification failed");
  EXPECT_TRUE(c.is_armed());
  auto stopped = c.stop();
  EXPECT_EQ(stopped.error().message(),
            "disconnected: session stop recorded, but scheduler notification failed");
  EXPECT_TRUE(c.shared().stop_requested.load());
  c.set_color_delay(150us);
  EXPECT_EQ(c.shared().color_delay.get(), 150us);
  EXPECT_TRUE(c.set_pps(1000).has_value());
}

TEST(FrameSessionMetrics, StampsAreNeverZero) {
  testing::FakeClock clock;
  auto metrics = FrameSessionMetrics::create(true, clock);
  EXPECT_TRUE(metrics->connected());
  EXPECT_EQ(metrics->last_loop_activity_ns(), 1u);  // stamped in the nanosecond of creation
  EXPECT_EQ(metrics->last_write_ns(), 0u);
  clock.advance(5ms);
  metrics->stamp_write();
  EXPECT_EQ(metrics->last_write_ns(), 5'000'000u);
  EXPECT_EQ(metrics->last_loop_activity_ns(), 5'000'000u);
  EXPECT_EQ(metrics->stamp_at(metrics->started_at() - 1s), 1u);
}

TEST(PendingFrame, NewestFrameWins) {
  PendingFrame box;
  auto first = std::make_shared<const engine::LaserPoints>(engine::LaserPoints(1));
  auto second = std::make_shared<const engine::LaserPoints>(engine::LaserPoints(2));
  box.put(first);
  box.put(second);
  EXPECT_EQ(box.take(), second);
  EXPECT_EQ(box.take(), nullptr);
  EXPECT_EQ(first.use_count(), 1);  // the replaced frame was released, never shown
}

TEST(GuardedCell, RecordsAnExceptionThroughAHeldGuard) {
  engine::Guarded<int> cell(5);
  { *cell.lock() = 6; }
  EXPECT_FALSE(cell.abandoned());
  try {
    auto g = cell.lock();
    *g = 7;
    throw std::runtime_error("died holding the lock");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(cell.abandoned());
  // Still usable afterwards.
  EXPECT_EQ(cell.get(), 7);
  cell.set(8);
  EXPECT_EQ(*cell.lock(), 8);
}

TEST(ReconnectHooks, PutBackReplacesAHookInstalledDuringTheCall) {
  ReconnectConfig config;
  std::vector<std::string> calls;
  auto policy = ReconnectPolicy::make(std::move(config), ReconnectTarget{"idn:1", {}});
  *policy.on_disconnect->lock() = [&](const Error&) {
    calls.push_back("first");
    // The application installs a new hook while this one runs.
    *policy.on_disconnect->lock() = [&](const Error&) { calls.push_back("second"); };
  };
  call_hook(policy.on_disconnect, Error::disconnected("x"));
  call_hook(policy.on_disconnect, Error::disconnected("x"));
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first"}));

  // Into an empty slot a hook installed meanwhile stays.
  EXPECT_FALSE(*policy.on_reconnect->lock());
  call_hook(policy.on_reconnect, DacInfo{});
  *policy.on_reconnect->lock() = [&](const DacInfo&) { calls.push_back("reconnected"); };
  call_hook(policy.on_reconnect, DacInfo{});
  EXPECT_EQ(calls.back(), "reconnected");
}

}  // namespace control_test
}  // namespace quorvexia::dac
