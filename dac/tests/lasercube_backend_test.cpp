// LaserCube network backend against the in-process fake device: the
// connection handshake and start-up commands, a device that falls silent,
// the host queue, rate changes, a disarm that keeps queued light off the
// device, the output switched off on stop and exit, and a lost output that
// only a new arm brings back.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "dac/protocols/lasercube_network/backend.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_lasercube.hpp"

namespace lasercube_backend_test {

using namespace quorvexia::dac;
using namespace quorvexia::dac::lasercube_network;
using namespace std::chrono_literals;
using quorvexia::dac::testing::FakeLaserCube;
using quorvexia::dac::testing::FakeLaserCubeConfig;
using Bytes = std::vector<std::uint8_t>;

const Bytes kOff = {0x80, 0x00};
const Bytes kOn = {0x80, 0x01};

std::vector<LaserPoint> points(std::size_t n, bool lit) {
  return std::vector<LaserPoint>(n, lit ? LaserPoint{0.1f, 0.2f, 65535, 0, 0, 65535} : LaserPoint{});
}

TransportTimings quick_polls() {
  TransportTimings t;
  t.poll_while_on = 50ms;
  return t;
}

TEST(LaserCubeBackend, AFreshBackendSendsNothing) {
  FakeLaserCube device;
  LaserCubeNetworkBackend backend(device.device());
  EXPECT_FALSE(backend.is_connected());
  EXPECT_EQ(backend.estimator()->estimated_fullness(std::chrono::steady_clock::now(), 30000), 0u);
  EXPECT_TRUE(backend.stop());
  EXPECT_TRUE(backend.set_shutter(true));
  EXPECT_TRUE(backend.disconnect());
  EXPECT_EQ(backend.try_write_points(30000, points(10, false)).error().message(),
            "disconnected: LaserCube network backend is not connected");
  EXPECT_EQ(backend.caps(), (DacCapabilities{80, 1, 30000, OutputModel::NetworkFifo}));
  EXPECT_TRUE(device.events().empty());
}

TEST(LaserCubeBackend, ConnectSendsTheStartUpListAndShakesHands) {
  FakeLaserCubeConfig late;
  late.ignore_full_info = 2;  // answers the third request only
  FakeLaserCube device(Ipv4Address{{127, 0, 0, 3}}, late);
  LaserCubeNetworkBackend backend(device.device());
  ASSERT_TRUE(backend.connect());
  EXPECT_TRUE(backend.is_connected());
  const auto events = device.events();
  ASSERT_GE(events.size(), 11u);
  const std::vector<Bytes> expected = {kOff,
                                       kOff,
                                       {0x78, 0x01},
                                       {0x78, 0x01},
                                       set_point_rate(30000),
                                       set_point_rate(30000),
                                       set_buffer_threshold(1800),
                                       set_buffer_threshold(1800),
                                       {0x77},
                                       {0x77},
                                       {0x77}};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(events[i].bytes, expected[i]) << i;

  // Connecting again while usable changes nothing.
  const TransportHandle* transport = backend.transport();
  ASSERT_TRUE(backend.connect());
  EXPECT_EQ(backend.transport(), transport);
}

TEST(LaserCubeBackend, ADeviceThatNeverSendsItsStatusIsUnreachable) {
  FakeLaserCubeConfig wrong;
  wrong.answer_full_info = false;
  FakeLaserCube device(Ipv4Address{{127, 0, 0, 3}}, wrong);
  LaserCubeNetworkBackend backend(device.device());
  EXPECT_EQ(backend.connect().error().message(),
            "backend error: protocol error: LaserCube network device did not respond to full-info handshake");
  EXPECT_FALSE(backend.is_connected());
}

TEST(LaserCubeBackend, ADeviceThatFallsSilentLeavesTheBackendDisconnected) {
  // The worker's waits move the fake clock, so its silence limit is
  // reached without waiting six real seconds.
  // The handshake waits on the real socket for the device's answer: a
  // generous bound, as the device thread may be slow to run on a loaded
  // machine (an answer ends the wait at once).
  quorvexia::dac::testing::FakeClock clock;
  TransportTimings patient;
  patient.handshake_timeout = 10s;
  std::optional<FakeLaserCube> device(std::in_place);
  LaserCubeNetworkBackend backend(device->device(), clock, patient);
  ASSERT_TRUE(backend.connect());
  device.reset();
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (backend.is_connected() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(2ms);
  EXPECT_FALSE(backend.is_connected());
  EXPECT_EQ(backend.try_write_points(30000, points(10, true)).error().message(),
            "disconnected: LaserCube network communication timed out");
}

TEST(LaserCubeBackend, TheHostQueueIsBounded) {
  FakeLaserCube device;
  LaserCubeNetworkBackend backend(device.device());
  ASSERT_TRUE(backend.connect());
  const SharedTransportState& state = backend.transport()->state;
  state.lock()->host_queue_len = 11950;  // nothing queued in the worker, so it stays
  EXPECT_EQ(backend.try_write_points(30000, points(80, false)).value(), WriteOutcome::WouldBlock);
  EXPECT_EQ(state.lock()->host_queue_len, 11950u);
  EXPECT_EQ(backend.try_write_points(30000, points(50, false)).value(), WriteOutcome::Written);
}

TEST(LaserCubeBackend, AnEmptyWriteCanCarryARateChange) {
  FakeLaserCube device;
  LaserCubeNetworkBackend backend(device.device());
  ASSERT_TRUE(backend.connect());
  ASSERT_EQ(backend.try_write_points(20000, {}).value(), WriteOutcome::Written);
  EXPECT_TRUE(device.wait_for([&] { return device.count_command(set_point_rate(20000)) == 2; }));
}

TEST(LaserCubeBackend, DisarmKeepsQueuedLightOffTheDevice) {
  FakeLaserCube device;
  LaserCubeNetworkBackend backend(device.device());
  ASSERT_TRUE(backend.connect());
  ASSERT_TRUE(backend.set_shutter(true));
  for (int i = 0; i < 60; ++i) (void)backend.try_write_points(30000, points(80, true));
  ASSERT_TRUE(backend.set_shutter(false));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(backend.try_write_points(30000, points(80, false)));
  ASSERT_TRUE(device.wait_for([&] {
    const auto e = device.events();
    return std::count_if(e.begin(), e.end(), [](const auto& x) { return !x.command && !x.lit; }) >= 10;
  }));
  // After the output went off, no lit sample reached the device.
  const auto events = device.events();
  bool off = false;
  bool armed = false;
  for (const auto& e : events) {
    if (e.command && e.bytes == kOn) armed = true;
    if (armed && e.command && e.bytes == kOff) off = true;
    if (off) {
      EXPECT_FALSE(!e.command && e.lit);
    }
  }
  EXPECT_TRUE(off);
}

TEST(LaserCubeBackend, StopAndExitSwitchTheOutputOffTwice) {
  FakeLaserCube device;
  {
    LaserCubeNetworkBackend backend(device.device());
    ASSERT_TRUE(backend.connect());
    const std::size_t before = device.count_command(kOff);
    ASSERT_TRUE(backend.stop());
    ASSERT_TRUE(device.wait_for([&] { return device.count_command(kOff) == before + 2; }));
  }
  // Dropping the backend shut its worker down, which switches off on its way out.
  const auto events = device.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 1].bytes, kOff);
  EXPECT_EQ(events[events.size() - 2].bytes, kOff);
}

TEST(LaserCubeBackend, ALostOutputComesBackOnlyWithANewArm) {
  FakeLaserCube device;
  LaserCubeNetworkBackend backend(device.device(), system_clock(), quick_polls());
  ASSERT_TRUE(backend.connect());
  ASSERT_TRUE(backend.set_shutter(true));
  ASSERT_TRUE(device.wait_for([&] { return device.output_on(); }));
  ASSERT_TRUE(backend.try_write_points(30000, points(80, true)));

  device.set_interlock_open(true);
  const auto lost = [&] {
    auto r = backend.try_write_points(30000, points(80, true));
    return !r && r.error().message() ==
                     "disconnected: LaserCube network: device reports output OFF; arm again to resume";
  };
  ASSERT_TRUE(device.wait_for(lost));

  // The interlock closes again; status polls go on, none switches the output on.
  device.set_interlock_open(false);
  const std::size_t polls = device.count_command({0x77});
  ASSERT_TRUE(device.wait_for([&] { return device.count_command({0x77}) >= polls + 3; }));
  EXPECT_EQ(device.count_command(kOn), 2u);  // the arm's own two
  EXPECT_FALSE(device.output_on());
  EXPECT_TRUE(lost());

  // Disarmed and armed again: the output returns.
  ASSERT_TRUE(backend.set_shutter(false));
  ASSERT_TRUE(backend.set_shutter(true));
  // The output is on at the arm's first command; wait for its second too.
  ASSERT_TRUE(device.wait_for([&] { return device.count_command(kOn) >= 4; }));
  EXPECT_EQ(device.count_command(kOn), 4u);
  EXPECT_TRUE(device.output_on());
  EXPECT_EQ(backend.try_write_points(30000, points(80, true)).value(), WriteOutcome::Written);
}

}  // namespace lasercube_backend_test
