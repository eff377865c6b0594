#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dac/presentation/driver.hpp"
#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"
#include "support/points.hpp"
#include "support/session_rig.hpp"

namespace quorvexia::dac {
namespace frame_session_test {

using namespace std::chrono_literals;
using testing::any_lit;
using testing::dac_of;
using testing::DriverLog;
using testing::FilterLog;
using testing::frame_of;
using testing::LoggingFilter;
using testing::session_clock;

const DacType kVirtual = DacType::custom("Virtual");

TEST(FrameSession, RunsEndToEndAndBeamsOnlyWhileArmed) {
  for (bool with_filter : {false, true}) {
    auto clock = session_clock();
    auto log = std::make_shared<DriverLog>();
    auto filter_log = std::make_shared<FilterLog>();
    auto config = FrameSessionConfig::make(30000).with_clock(clock);
    config.idle_position = IdlePark{0.5f, 0.5f};
    if (with_filter)
      config = std::move(config).with_output_filter(std::make_unique<LoggingFilter>(filter_log));
    auto session = dac_of(testing::fifo_backend(log, kVirtual, *clock), "virtual:1")
                       .start_frame_session(std::move(config));
    ASSERT_TRUE(session.has_value()) << session.error();
    EXPECT_EQ(session->info.caps, caps_for_dac_type(kVirtual));
    session->send_frame(frame_of(50, 1));
    ASSERT_TRUE(log->wait_for([&] { return log->writes.size() >= 3; }));
    ASSERT_TRUE(session->control.arm().has_value());
    ASSERT_TRUE(log->wait_for([&] { return !log->writes.empty() && any_lit(log->writes.back().points); }));
    ASSERT_TRUE(session->control.disarm().has_value());
    ASSERT_TRUE(log->wait_for(
        [&] { return !log->shutter_open && !log->writes.empty() && !any_lit(log->writes.back().points); }));
    const std::size_t at_disarm = log->write_count();
    ASSERT_TRUE(log->wait_for([&] { return log->writes.size() >= at_disarm + 3; }));
    ASSERT_TRUE(session->control.stop().has_value());
    auto exit = session->join();
    ASSERT_TRUE(exit.has_value()) << exit.error();
    EXPECT_EQ(*exit, SessionExit::Stopped);

    bool seen_lit = false;
    for (const auto& w : log->writes_copy()) {
      // The safety rule: no lit point reaches a device whose shutter is closed.
      if (any_lit(w.points)) {
        EXPECT_TRUE(w.shutter_open);
        seen_lit = true;
      }
    }
    EXPECT_TRUE(seen_lit);
    for (std::size_t i = at_disarm + 1; i < log->writes.size(); ++i) {
      for (const LaserPoint& p : log->writes[i].points) EXPECT_EQ(p, LaserPoint::blank_at(0.5f, 0.5f));
    }
    EXPECT_FALSE(log->shutter_calls.front());  // closed before the thread started
    EXPECT_EQ(log->stops, 1);
    EXPECT_FALSE(log->connected);
    EXPECT_FALSE(session->metrics->connected());
    if (with_filter) {
      EXPECT_EQ(filter_log->resets_copy(),
                (std::vector<FilterResetReason>{FilterResetReason::SessionStart, FilterResetReason::Arm,
                                                FilterResetReason::Disarm}));
      EXPECT_GT(filter_log->batches, 0);
    }
  }
}

TEST(FrameSession, ArmDisarmArmBetweenPassesRunsBothSequences) {
  auto clock = session_clock();
  auto log = std::make_shared<DriverLog>();
  auto filter_log = std::make_shared<FilterLog>();
  auto config = FrameSessionConfig::make(30000).with_clock(clock).with_output_filter(
      std::make_unique<LoggingFilter>(filter_log));
  auto session = dac_of(testing::fifo_backend(log, kVirtual, *clock), "virtual:1")
                     .start_frame_session(std::move(config));
  ASSERT_TRUE(session.has_value());
  ASSERT_TRUE(session->control.arm().has_value());
  ASSERT_TRUE(log->wait_for([&] { return log->shutter_open; }));
  // Runs on the scheduler thread, inside one of its waits.
  SessionControl control = session->control;
  std::atomic<bool> flipped = false;
  clock->set_on_sleep([&] {
    if (flipped.exchange(true)) return;
    (void)control.disarm();
    (void)control.arm();
  });
  ASSERT_TRUE(log->wait_for([&] { return log->shutter_calls.size() >= 4; }));
  clock->set_on_sleep({});
  EXPECT_EQ(log->shutter_copy(), (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(filter_log->resets_copy(),
            (std::vector<FilterResetReason>{FilterResetReason::SessionStart, FilterResetReason::Arm,
                                            FilterResetReason::Disarm, FilterResetReason::Arm}));
  EXPECT_EQ(log->buffer_resets, 2);
}

// The desired arming flips after a pass has followed it and before the pass
// builds its chunk, twenty times, alternating: an arm that comes then must
// not give a chunk lit without its start-up blank behind a closed shutter,
// and a disarm then must not give idle points lit by the colour delay.
TEST(FrameSession, AnArmingChangeAfterThePassFollowedItWaitsForTheNextPass) {
  auto clock = session_clock();
  auto log = std::make_shared<DriverLog>();
  SlicePipelineSettings settings;
  settings.idle_position = IdlePark{0.5f, 0.5f};
  auto [tx, rx] = engine::make_channel<ControlMsg>();
  // A colour delay of 30 points at 30,000 points per second.
  auto shared = std::make_shared<SessionShared>(std::move(tx), 1ms, PpsState{30000, 1, 100000});
  SessionControl control(shared);
  auto pending = std::make_shared<PendingFrame>();
  pending->put(frame_of(50, 1));

  constexpr int kFlips = 20;
  std::atomic<int> flips = 0;
  std::atomic<std::size_t> writes_at_flip = 0;
  const auto flip = [&] {
    // Each flip waits for a few writes in the state before it.
    if (flips.load() >= kFlips || log->write_count() < writes_at_flip.load() + 3) return;
    writes_at_flip.store(log->write_count());
    (void)(control.is_armed() ? control.disarm() : control.arm());
    flips.fetch_add(1);
  };
  Result<SessionExit> result = SessionExit::Stopped;
  std::thread scheduler([&, rx = std::move(rx)]() mutable {
    // No buffer estimate: every pass writes a chunk, the one after a flip too.
    result = driver::run(DriverInputs{testing::fifo_backend(log, kVirtual, *clock, std::nullopt, false),
                                      SourceOwned::fifo(std::make_unique<SlicePipeline>(std::move(settings))),
                                      std::move(rx), std::nullopt, 20ms, Duration::zero(), shared,
                                      FrameSessionMetrics::create(true, *clock), nullptr, log_output_error,
                                      clock, pending, flip});
  });
  const bool flipped =
      log->wait_for([&] { return flips.load() == kFlips && log->writes.size() > writes_at_flip.load() + 3; });
  (void)control.stop();
  scheduler.join();
  ASSERT_TRUE(flipped);
  ASSERT_TRUE(result.has_value()) << result.error();

  std::size_t lit_writes = 0;
  std::size_t lit_behind_closed_shutter = 0;
  std::size_t lit_at_park = 0;
  for (const auto& w : log->writes_copy()) {
    if (!any_lit(w.points)) continue;
    ++lit_writes;
    if (!w.shutter_open) ++lit_behind_closed_shutter;
    lit_at_park += static_cast<std::size_t>(std::ranges::count_if(
        w.points, [](const LaserPoint& p) { return !p.is_blank() && p.x == 0.5f && p.y == 0.5f; }));
  }
  EXPECT_GT(lit_writes, 0u);
  EXPECT_EQ(lit_behind_closed_shutter, 0u) << "chunks armed without their arm sequence";
  EXPECT_EQ(lit_at_park, 0u) << "idle points lit by the colour delay";
}

TEST(FrameSession, StartRefusals) {
  auto clock = session_clock();
  {
    auto log = std::make_shared<DriverLog>();
    auto s = dac_of(testing::fifo_backend(log, kVirtual, *clock), "virtual:1")
                 .start_frame_session(FrameSessionConfig::make(200000).with_clock(clock));
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().message(), "invalid configuration: PPS 200000 is outside device range [1, 100000]");
    EXPECT_EQ(log->disconnects, 1);
    EXPECT_EQ(log->shutter_calls.back(), false);
  }
  {
    auto log = std::make_shared<DriverLog>();
    auto backend = testing::fifo_backend(log, kVirtual, *clock);
    log->caps_now = caps_for_dac_type(DacFamily::Helios);  // the driver's caps changed
    auto s = dac_of(std::move(backend), "virtual:1").start_frame_session(FrameSessionConfig::make(30000));
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().message(),
              "invalid configuration: backend kind Fifo disagrees with output model UsbFrameSwap");
    EXPECT_EQ(log->shutter_calls, (std::vector<bool>{false}));
    EXPECT_EQ(log->disconnects, 1);
  }
  {
    auto log = std::make_shared<DriverLog>();
    Dac dac = dac_of(testing::fifo_backend(log, kVirtual, *clock), "virtual:1");
    dac.reconnect_target.reset();
    auto s =
        std::move(dac).start_frame_session(FrameSessionConfig::make(30000).with_reconnect(ReconnectConfig{}));
    ASSERT_FALSE(s.has_value());
    EXPECT_TRUE(
        s.error().message().starts_with("invalid configuration: reconnect requires a reconnect target"));
  }
  {
    Dac used;
    used.info.id = "virtual:1";
    EXPECT_EQ(std::move(used).start_frame_session(FrameSessionConfig::make(30000)).error().message(),
              "invalid configuration: device backend has already been used for a session");
  }
}

TEST(FrameSession, SchedulerRefusesAMismatchedPairing) {
  auto clock = session_clock();
  struct Case {
    bool flip_caps;
    bool frame_source;
    std::string message;
  };
  for (const Case& c :
       {Case{true, false,
             "invalid configuration: backend kind Fifo disagrees with output model UsbFrameSwap"},
        Case{false, true,
             "invalid configuration: output model NetworkFifo requires a FIFO content source, got frame"}}) {
    auto log = std::make_shared<DriverLog>();
    auto backend = testing::fifo_backend(log, kVirtual, *clock);
    if (c.flip_caps) log->caps_now = caps_for_dac_type(DacFamily::Helios);
    auto pipeline = std::make_unique<SlicePipeline>(SlicePipelineSettings{});
    SourceOwned source =
        c.frame_source ? SourceOwned::frame(std::move(pipeline)) : SourceOwned::fifo(std::move(pipeline));
    auto [tx, rx] = engine::make_channel<ControlMsg>();
    auto shared =
        std::make_shared<SessionShared>(std::move(tx), Duration::zero(), PpsState{30000, 1, 100000});
    auto result = driver::run(DriverInputs{
        std::move(backend), std::move(source), std::move(rx), std::nullopt, 20ms, Duration::zero(), shared,
        FrameSessionMetrics::create(true, *clock), nullptr, log_output_error, clock, nullptr});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), c.message);
    EXPECT_EQ(log->shutter_calls, (std::vector<bool>{false}));
    EXPECT_GE(log->disconnects, 1);
    EXPECT_TRUE(log->writes.empty());
  }
}

TEST(FrameSession, FailedBufferResetOnArmWithoutReconnectEnds) {
  auto clock = session_clock();
  auto log = std::make_shared<DriverLog>();
  log->reset_results.push_back(fail(Error::backend("usb stall")));
  auto session = dac_of(testing::fifo_backend(log, kVirtual, *clock), "virtual:1")
                     .start_frame_session(FrameSessionConfig::make(30000).with_clock(clock));
  ASSERT_TRUE(session.has_value());
  ASSERT_TRUE(session->control.arm().has_value());
  auto exit = session->join();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(*exit, SessionExit::Disconnected);
  EXPECT_FALSE(log->shutter_open);
  EXPECT_FALSE(log->connected);
  EXPECT_FALSE(session->metrics->connected());
  // The thread is gone: control calls record state but report the failed wake-up.
  EXPECT_EQ(session->control.arm().error().message(),
            "disconnected: desired session state recorded, but scheduler notification failed");
  EXPECT_TRUE(session->control.is_armed());
  EXPECT_EQ(session->join().value(), SessionExit::Stopped);  // no thread left to join
  EXPECT_FALSE(session->is_finished());
}

// Every line with the name of the thread that wrote it.
struct WriterRecorder final : engine::log::Output {
  void write(engine::log::Level, std::string_view, std::string_view message) override {
    std::lock_guard lock(mutex);
    lines.emplace_back(std::string(message), engine::current_thread_name());
  }
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> lines;
};

TEST(FrameSession, TheSchedulersLinesAreWrittenByTheLogWriter) {
  engine::log::flush();  // lines of earlier sessions still queued go to the old output
  auto recorder = std::make_shared<WriterRecorder>();
  engine::log::set_output(recorder);
  auto clock = session_clock();
  auto log = std::make_shared<DriverLog>();
  log->reset_results.push_back(fail(Error::backend("usb stall")));
  auto session = dac_of(testing::fifo_backend(log, kVirtual, *clock), "virtual:1")
                     .start_frame_session(FrameSessionConfig::make(30000).with_clock(clock));
  ASSERT_TRUE(session.has_value());
  ASSERT_TRUE(session->control.arm().has_value());
  ASSERT_TRUE(session->join().has_value());
  engine::log::flush();
  engine::log::set_output(nullptr);
  std::vector<std::string> writers;
  for (const auto& [message, thread] : recorder->lines) {
    if (message.starts_with("reset_device_buffer on arm failed")) writers.push_back(thread);
  }
  EXPECT_EQ(writers, std::vector<std::string>{"log writer"});
}

TEST(FrameSession, AFaultOnTheSchedulerThreadIsReported) {
  auto clock = session_clock();
  auto log = std::make_shared<DriverLog>();
  auto config = FrameSessionConfig::make(30000).with_clock(clock).with_transition_fn(
      [](const LaserPoint&, const LaserPoint&, std::uint32_t) -> std::optional<std::vector<LaserPoint>> {
        throw std::runtime_error("transition failed");
      });
  auto session = dac_of(testing::fifo_backend(log, kVirtual, *clock), "virtual:1")
                     .start_frame_session(std::move(config));
  ASSERT_TRUE(session.has_value());
  session->send_frame(frame_of(10, 1));
  while (!session->is_finished()) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(session->join().error().message(), "disconnected: thread panicked");
}

TEST(FrameSession, ActivityIsStampedWhileWaiting) {
  // A disarmed blocking-FIFO device is written nothing; the scheduler only waits.
  auto clock = session_clock();
  auto log = std::make_shared<DriverLog>();
  auto session = dac_of(testing::fifo_backend(log, DacFamily::LaserCubeUsb, *clock), "lasercube-usb:1")
                     .start_frame_session(FrameSessionConfig::make(30000).with_clock(clock));
  ASSERT_TRUE(session.has_value());
  const auto guard = std::chrono::steady_clock::now() + 20s;
  while (session->metrics->last_loop_activity_ns() < 50'000'000 && std::chrono::steady_clock::now() < guard) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_GE(session->metrics->last_loop_activity_ns(), 50'000'000u);
  EXPECT_EQ(log->write_count(), 0u);
  EXPECT_EQ(session->metrics->last_write_ns(), 0u);
  EXPECT_FALSE(session->is_finished());
}

}  // namespace frame_session_test
}  // namespace quorvexia::dac
