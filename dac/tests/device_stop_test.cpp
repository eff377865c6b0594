// Whole frame sessions on network DACs whose device stops by itself (an
// Ether Dream's emergency stop, a LaserCube's open interlock), against the
// fake devices over loopback: the stop ends the user's arm, reconnection
// never lights the device again, and only a new arm clears the stop. A
// plain connection loss still comes back lit.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "dac/discovery/dac.hpp"
#include "dac/discovery/dac_discovery.hpp"
#include "dac/presentation/frame_session.hpp"
#include "dac/presentation/session_config.hpp"
#include "dac/protocols/ether_dream/backend.hpp"
#include "dac/protocols/lasercube_network/backend.hpp"
#include "support/fake_ether_dream.hpp"
#include "support/fake_lasercube.hpp"
#include "support/points.hpp"

namespace device_stop_test {

using namespace quorvexia::dac;
using namespace std::chrono_literals;
using quorvexia::dac::testing::FakeEtherDream;
using quorvexia::dac::testing::FakeLaserCube;
using quorvexia::dac::testing::frame_of;

// Finds one device again by its id and builds its driver afresh, as the
// real discoverers do after a loss.
class OneDevice final : public Discoverer {
 public:
  using Make = std::function<std::unique_ptr<FifoBackend>()>;
  OneDevice(DacType type, std::string id, Make make) : type_(type), id_(std::move(id)), make_(std::move(make)) {}

  DacType dac_type() const override { return type_; }
  std::string prefix() const override { return id_.substr(0, id_.find(':')); }
  std::vector<DiscoveredDevice> scan() override {
    std::vector<DiscoveredDevice> out;
    out.push_back(DiscoveredDevice::make(DiscoveredDeviceInfo::make(type_, id_, id_),
                                         std::make_unique<ConnectData>()));
    return out;
  }
  Result<BackendKind> connect(std::unique_ptr<ConnectData>) override { return BackendKind::fifo(make_()); }

 private:
  DacType type_;
  std::string id_;
  Make make_;
};

// A session on the driver `make` builds, found again through OneDevice.
std::optional<FrameSession> start(DacType type, const std::string& id, const OneDevice::Make& make) {
  Dac dac;
  BackendKind backend = std::move(BackendKind::fifo(make()).value());
  dac.info = DacInfo{id, id, type, backend.caps()};
  dac.backend.emplace(std::move(backend));
  dac.reconnect_target = ReconnectTarget{id, {}};
  auto factory = [type, id, make] {
    DacDiscovery discovery(EnabledDacTypes::none());
    discovery.register_discoverer(std::make_unique<OneDevice>(type, id, make));
    return discovery;
  };
  auto config = FrameSessionConfig::make(30000).with_reconnect(ReconnectConfig{std::nullopt, 20ms, {}, {}});
  auto session = std::move(dac).with_discovery_factory(factory).start_frame_session(std::move(config));
  if (!session) return std::nullopt;
  session->send_frame(frame_of(300));
  return std::move(*session);
}

bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

struct EtherDreamRig {
  explicit EtherDreamRig(FakeEtherDream::Config config = {})
      : device(net::SocketAddress::v4(127, 0, 0, 2, 0), config),
        session(start(DacFamily::EtherDream, "etherdream:00:11:22:aa:bb:cc", [this] {
          return std::make_unique<ether_dream::EtherDreamBackend>(device.broadcast(), device.address());
        })) {}
  // Waits until the device has played this many more lit points.
  bool lights(std::uint64_t more = 600) {
    const std::uint64_t from = device.stats().lit_played;
    return device.wait_for([&](const FakeEtherDream::Stats& s) { return s.lit_played >= from + more; });
  }
  // Waits for pings the stopped device answers while nothing may be lit, so
  // a clear that would come has had its time to come.
  bool quiet_pings(std::size_t n = 3) {
    const std::size_t from = device.count('?');
    return device.wait_for([&](const FakeEtherDream::Stats&) { return device.count('?') >= from + n; });
  }

  FakeEtherDream device;
  std::optional<FrameSession> session;
};

FakeEtherDream::Config stopping_with_invalid() {
  FakeEtherDream::Config config;
  config.stopped_answer = 'I';  // data and prepare refused as invalid, as the device in the field did
  return config;
}

TEST(DeviceStop, AnEmergencyStopEndsTheArmAndOnlyANewArmClearsIt) {
  EtherDreamRig rig(stopping_with_invalid());
  ASSERT_TRUE(rig.session);
  SessionControl& control = rig.session->control;
  ASSERT_TRUE(control.arm());
  ASSERT_TRUE(rig.lights());

  rig.device.set_interlock_closed(false);
  rig.device.emergency_stop();
  ASSERT_TRUE(eventually([&] { return control.stopped_by_device(); }));
  EXPECT_FALSE(control.is_armed());
  ASSERT_TRUE(rig.quiet_pings());
  EXPECT_EQ(rig.device.count('c'), 0u);
  const std::uint64_t lit_before_arm = rig.device.stats().lit_played;

  // The user arms with the interlock still held: one clear, no loop.
  ASSERT_TRUE(control.arm());
  EXPECT_FALSE(control.stopped_by_device());
  ASSERT_TRUE(eventually([&] { return control.stopped_by_device(); }));
  ASSERT_TRUE(rig.quiet_pings());
  EXPECT_EQ(rig.device.count('c'), 1u);
  EXPECT_EQ(rig.device.stats().lit_played, lit_before_arm);

  // Interlock closed and armed again: one more clear and light again.
  rig.device.set_interlock_closed(true);
  ASSERT_TRUE(control.arm());
  ASSERT_TRUE(rig.lights());
  EXPECT_EQ(rig.device.count('c'), 2u);
  EXPECT_TRUE(control.is_armed());
  EXPECT_FALSE(control.stopped_by_device());
}

TEST(DeviceStop, APlainConnectionLossComesBackLitByItself) {
  EtherDreamRig rig;
  ASSERT_TRUE(rig.session);
  ASSERT_TRUE(rig.session->control.arm());
  ASSERT_TRUE(rig.lights());
  rig.device.drop_connection();
  ASSERT_TRUE(rig.device.wait_for([](const FakeEtherDream::Stats& s) { return s.connections >= 2; }));
  ASSERT_TRUE(rig.lights());
  EXPECT_TRUE(rig.session->control.is_armed());
  EXPECT_FALSE(rig.session->control.stopped_by_device());
  EXPECT_EQ(rig.device.count('c'), 0u);
}

TEST(DeviceStop, AnOpenInterlockEndsTheArmUntilTheUserArmsAgain) {
  const std::vector<std::uint8_t> on = {0x80, 0x01};
  FakeLaserCube device;
  auto session = start(DacFamily::LaserCubeNetwork, "lasercube:1", [&] {
    lasercube_network::TransportTimings quick;
    quick.poll_while_on = 50ms;
    return std::make_unique<lasercube_network::LaserCubeNetworkBackend>(device.device(), system_clock(), quick);
  });
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->control.arm());
  // The arm's set-output, sent twice.
  ASSERT_TRUE(device.wait_for([&] { return device.output_on() && device.count_command(on) == 2; }));
  const std::size_t armed_on = device.count_command(on);

  device.set_interlock_open(true);
  ASSERT_TRUE(eventually([&] { return session->control.stopped_by_device(); }));
  // The interlock closes: polls go on, nothing switches the output on.
  device.set_interlock_open(false);
  const std::size_t polls = device.count_command({0x77});
  ASSERT_TRUE(device.wait_for([&] { return device.count_command({0x77}) >= polls + 3; }));
  EXPECT_EQ(device.count_command(on), armed_on);
  EXPECT_FALSE(device.output_on());

  ASSERT_TRUE(session->control.arm());
  ASSERT_TRUE(device.wait_for([&] { return device.output_on(); }));
  EXPECT_GT(device.count_command(on), armed_on);
}

}  // namespace device_stop_test
