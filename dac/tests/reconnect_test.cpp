#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "support/fake_discoverer.hpp"
#include "support/points.hpp"
#include "support/session_rig.hpp"

namespace quorvexia::dac {
namespace reconnect_test {

using namespace std::chrono_literals;
using testing::any_lit;
using testing::dac_of;
using testing::DiscovererScript;
using testing::DriverLog;
using testing::fake_device;
using testing::FakeClock;
using testing::FakeDiscoverer;
using testing::frame_of;
using testing::session_clock;

const DacType kVirtual = DacType::custom("Virtual");

// A session on a fake FIFO device whose replacements come from `script`.
struct ReconnectRig {
  explicit ReconnectRig(ReconnectConfig reconnect, std::uint32_t pps = 30000) {
    auto config = FrameSessionConfig::make(pps).with_clock(clock);
    if (with_reconnect) config = std::move(config).with_reconnect(std::move(reconnect));
    Dac dac = dac_of(testing::fifo_backend(log, kVirtual, *clock), "virtual:1");
    auto factory = [script = script, clock = clock] {
      DacDiscovery discovery(EnabledDacTypes::none());
      discovery.register_discoverer(std::make_unique<FakeDiscoverer>(kVirtual, "virtual", script, *clock));
      return discovery;
    };
    auto started = std::move(dac).with_discovery_factory(factory).start_frame_session(std::move(config));
    EXPECT_TRUE(started.has_value());
    session.emplace(std::move(*started));
  }
  // The device drops off.
  void lose() {
    std::lock_guard lock(log->mutex);
    log->connected = false;
  }

  bool with_reconnect = true;
  std::shared_ptr<FakeClock> clock = session_clock();
  std::shared_ptr<DriverLog> log = std::make_shared<DriverLog>();
  std::shared_ptr<DiscovererScript> script = std::make_shared<DiscovererScript>();
  std::optional<FrameSession> session;
};

TEST(Reconnection, WithoutSettingsALostDeviceEndsTheSession) {
  auto clock = session_clock();
  auto log = std::make_shared<DriverLog>();
  auto session = dac_of(testing::fifo_backend(log, kVirtual, *clock), "virtual:1")
                     .start_frame_session(FrameSessionConfig::make(30000).with_clock(clock));
  ASSERT_TRUE(session.has_value());
  ASSERT_TRUE(log->wait_for([&] { return !log->writes.empty(); }));
  {
    std::lock_guard lock(log->mutex);
    log->connected = false;
  }
  EXPECT_EQ(session->join().value(), SessionExit::Disconnected);
  EXPECT_FALSE(session->metrics->connected());
}

TEST(Reconnection, GivesUpAfterMaxRetriesAtFixedBackoff) {
  std::vector<std::string> lost;
  ReconnectRig rig(ReconnectConfig{3, 100ms, [&](const Error& e) { lost.push_back(e.message()); }, {}});
  ASSERT_TRUE(rig.log->wait_for([&] { return !rig.log->writes.empty(); }));
  rig.lose();
  EXPECT_EQ(rig.session->join().value(), SessionExit::Disconnected);
  ASSERT_EQ(rig.script->scan_times.size(), 3u);
  EXPECT_EQ(rig.script->scan_times[1] - rig.script->scan_times[0], 100ms);
  EXPECT_EQ(rig.script->scan_times[2] - rig.script->scan_times[0], 200ms);
  EXPECT_EQ(lost, (std::vector<std::string>{"disconnected: backend disconnected"}));
}

TEST(Reconnection, StopEndsABackoffWithinOneSlice) {
  ReconnectRig rig(ReconnectConfig{std::nullopt, 2s, {}, {}});
  ASSERT_TRUE(rig.log->wait_for([&] { return !rig.log->writes.empty(); }));
  SessionControl control = rig.session->control;
  std::atomic<bool> stopped = false;
  rig.clock->set_on_sleep([&] {
    if (rig.script->scans >= 1 && !stopped.exchange(true)) (void)control.stop();
  });
  rig.lose();
  EXPECT_EQ(rig.session->join().value(), SessionExit::Stopped);
  ASSERT_EQ(rig.script->scan_times.size(), 1u);
  EXPECT_LE(rig.clock->now() - rig.script->scan_times[0], 50ms);
}

TEST(Reconnection, ReplacementsThatCannotTakeOverAreClosedAndRefused) {
  struct Case {
    DacCapabilities caps;
    std::string why;
  };
  for (const Case& c : {Case{{4096, 1, 20000, OutputModel::NetworkFifo}, "refuses the rate"},
                        Case{{4096, 1, 100000, OutputModel::BlockingFifo}, "other output model"}}) {
    ReconnectRig rig(ReconnectConfig{std::nullopt, 10ms, {}, {}});
    auto replacement = std::make_shared<DriverLog>();
    rig.script->devices.push_back(fake_device(kVirtual, "virtual:1", replacement, c.caps));
    ASSERT_TRUE(rig.log->wait_for([&] { return !rig.log->writes.empty(); }));
    rig.lose();
    EXPECT_EQ(rig.session->join().value(), SessionExit::IncompatibleReplacement) << c.why;
    EXPECT_EQ(replacement->shutter_copy(), (std::vector<bool>{false})) << c.why;
    EXPECT_GE(replacement->disconnects, 1) << c.why;
    EXPECT_TRUE(replacement->writes.empty()) << c.why;
  }
}

TEST(Reconnection, ArmedSessionReplaysTheLastFrameOnTheReplacement) {
  std::vector<std::string> reconnected;
  ReconnectRig rig(
      ReconnectConfig{std::nullopt, 50ms, {}, [&](const DacInfo& info) { reconnected.push_back(info.id); }});
  auto replacement = std::make_shared<DriverLog>();
  rig.script->devices.push_back(fake_device(kVirtual, "virtual:1", replacement));
  const auto frame = frame_of(40, 1);
  rig.session->send_frame(frame);
  ASSERT_TRUE(rig.session->control.arm().has_value());
  ASSERT_TRUE(
      rig.log->wait_for([&] { return !rig.log->writes.empty() && any_lit(rig.log->writes.back().points); }));
  rig.lose();
  ASSERT_TRUE(replacement->wait_for(
      [&] { return !replacement->writes.empty() && any_lit(replacement->writes.back().points); }));
  EXPECT_TRUE(rig.session->metrics->connected());
  EXPECT_EQ(reconnected, (std::vector<std::string>{"virtual:1"}));
  const auto calls = replacement->shutter_copy();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_FALSE(calls[0]);  // closed on connecting
  EXPECT_TRUE(calls[1]);   // reopened after the full arm sequence
  const auto writes = replacement->writes_copy();
  EXPECT_EQ(writes.front().points.front().x, frame->front().x);  // from the frame's first point
  EXPECT_TRUE(writes.front().points.front().is_blank());         // startup blank after the re-arm
  EXPECT_EQ(replacement->buffer_resets, 1);
  ASSERT_TRUE(rig.session->control.stop().has_value());
  EXPECT_EQ(rig.session->join().value(), SessionExit::Stopped);
}

TEST(Reconnection, ASecondLossSoonAfterWaitsOneBackoff) {
  ReconnectRig rig(ReconnectConfig{std::nullopt, 300ms, {}, {}});
  auto replacement = std::make_shared<DriverLog>();
  // The replacement drops off at its first write.
  replacement->write_results.push_back(fail(Error::disconnected("cable")));
  rig.script->devices.push_back(fake_device(kVirtual, "virtual:1", replacement));
  ASSERT_TRUE(rig.log->wait_for([&] { return !rig.log->writes.empty(); }));
  rig.lose();
  ASSERT_TRUE(replacement->wait_for([&] { return !replacement->writes.empty(); }));
  ASSERT_GE(rig.script->scan_times.size(), 2u);
  EXPECT_GE(rig.script->scan_times[1] - rig.script->scan_times[0], 300ms);
  ASSERT_TRUE(rig.session->control.stop().has_value());
  EXPECT_EQ(rig.session->join().value(), SessionExit::Stopped);
}

}  // namespace reconnect_test
}  // namespace quorvexia::dac
