// Finding network DACs as on a real network: Ether Dream beacons and
// LaserCube full-info and alive requests cross a veth pair between two
// network namespaces of the test's own (the devices behind it at
// 10.77.0.2), the found devices are opened by id and take a frame. On
// loopback: a LaserCube scan lists at most ten devices, each address once,
// skips replies it cannot read, asks only new devices that answered alive,
// and names devices by serial number or address.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dac/discovery/dac.hpp"
#include "dac/presentation/frame_session.hpp"
#include "dac/presentation/session_config.hpp"
#include "dac/protocols/ether_dream/discovery.hpp"
#include "dac/protocols/lasercube_network/discovery.hpp"
#include "support/fake_ether_dream.hpp"
#include "support/fake_lasercube.hpp"
#include "support/lit_frames.hpp"
#include "support/netns.hpp"
#include "support/udp_peer.hpp"

namespace network_discovery_test {

using namespace quorvexia::dac;
using namespace std::chrono_literals;
using quorvexia::dac::testing::FullInfo;
using quorvexia::dac::testing::UdpPeer;
using quorvexia::dac::testing::Verdict;

const Ipv4Address kPeer{{10, 77, 0, 2}};

// Opens `id`, plays a lit frame armed and reports whether the device took
// a write within a few seconds.
std::string open_and_play(DacDiscovery& discovery, const std::string& id) {
  auto dac = discovery.open_by_id(id);
  if (!dac) return "open_by_id(" + id + ") failed: " + dac.error().message() + "\n";
  auto session = std::move(*dac).start_frame_session(FrameSessionConfig::make(30000));
  if (!session) return "the session did not start: " + session.error().message() + "\n";
  session->send_frame(quorvexia::dac::testing::lit_circle(300));
  (void)session->control.arm();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (session->metrics->last_write_ns() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  const bool wrote = session->metrics->last_write_ns() != 0;
  (void)session->control.stop();
  (void)session->join();
  return wrote ? "" : "the device " + id + " took no write\n";
}

TEST(NetworkDiscovery, EtherDreamBeaconsAcrossALinkAreListedOncePerDevice) {
  const auto outcome = quorvexia::dac::testing::run_with_peer_namespace(
      [] {
        // Runs until the peer process is killed.
        new quorvexia::dac::testing::FakeEtherDream(net::SocketAddress::v4(kPeer, ether_dream::kCommandPort));
        auto beacon = net::UdpSocket::bind(net::SocketAddress::v4(kPeer, 0));
        if (!beacon || !beacon->set_broadcast(true)) return std::string("the beacon socket failed");
        std::thread([socket = std::move(*beacon)]() mutable {
          const auto to = net::SocketAddress::v4(10, 77, 0, 255, ether_dream::kBroadcastPort);
          while (true) {
            for (std::uint8_t last : {0x55, 0x66}) {
              ether_dream::BroadcastInfo b;
              b.mac_address = {0x00, 0x11, 0x22, 0x33, 0x44, last};
              b.buffer_capacity = 1799;
              std::vector<std::uint8_t> bytes;
              b.write(bytes);
              (void)socket.send_to(bytes, to);
            }
            std::this_thread::sleep_for(100ms);
          }
        }).detach();
        return std::string();
      },
      [] {
        Verdict v;
        DacDiscovery discovery(EnabledDacTypes::none());
        discovery.register_discoverer(std::make_unique<ether_dream::EtherDreamDiscoverer>(600ms));
        const auto devices = discovery.scan();
        if (!v.check(devices.size() == 2, "expected two devices, found " + std::to_string(devices.size())))
          return v.text;
        // Listed in the order the first beacons arrived: a scan that starts
        // between the two of one round hears the second device first.
        std::vector<std::string> ids;
        for (const DiscoveredDevice& d : devices) {
          ids.push_back(d.info.stable_id);
          v.check(d.info.name == "10.77.0.2", "named " + d.info.name);
        }
        std::ranges::sort(ids);
        v.check(ids[0] == "etherdream:00:11:22:33:44:55", ids[0]);
        v.check(ids[1] == "etherdream:00:11:22:33:44:66", ids[1]);
        v.text += open_and_play(discovery, "etherdream:00:11:22:33:44:55");
        return v.text;
      });
  if (outcome.skipped) GTEST_SKIP() << "network namespaces are unavailable here: " << outcome.message;
  EXPECT_EQ(outcome.message, "");
}

TEST(NetworkDiscovery, LaserCubeAnswersToBroadcastsAndAliveAreOneDevice) {
  const auto outcome = quorvexia::dac::testing::run_with_peer_namespace(
      [] {
        quorvexia::dac::testing::FakeLaserCubeConfig config;
        config.command_port = lasercube_network::kCommandPort;
        config.data_port = lasercube_network::kDataPort;
        config.alive_port = lasercube_network::kAlivePort;
        config.info.serial = {0x0A, 0xBC, 0x00, 0x01, 0xFF, 0x10};
        // Bound to every address, as the device answers broadcasts.
        new quorvexia::dac::testing::FakeLaserCube(Ipv4Address{}, config);
        return std::string();
      },
      [] {
        Verdict v;
        DacDiscovery discovery(EnabledDacTypes::none());
        discovery.register_discoverer(std::make_unique<lasercube_network::LaserCubeNetworkDiscoverer>(300ms));
        // A scan lists what answers within its window; a device slowed down by
        // a loaded machine answers a later one. No scan lists it twice.
        std::vector<DiscoveredDevice> devices;
        for (int scan = 0; scan < 20 && devices.empty(); ++scan) devices = discovery.scan();
        if (!v.check(devices.size() == 1, "expected one device, found " + std::to_string(devices.size())))
          return v.text;
        v.check(devices[0].info.stable_id == "lasercube-network:0ABC0001FF10", devices[0].info.stable_id);
        v.check(devices[0].info.ip_address == IpAddress{kPeer}, "not at 10.77.0.2");
        v.text += open_and_play(discovery, "lasercube-network:0ABC0001FF10");
        return v.text;
      });
  if (outcome.skipped) GTEST_SKIP() << "network namespaces are unavailable here: " << outcome.message;
  EXPECT_EQ(outcome.message, "");
}

TEST(NetworkDiscovery, ALaserCubeScanListsAtMostTenDevices) {
  auto main = net::UdpSocket::bind(net::SocketAddress::v4(127, 0, 0, 1, 0)).value();
  ASSERT_TRUE(main.set_read_timeout(300ms));
  const net::SocketAddress to = main.local_address().value();
  std::vector<std::unique_ptr<UdpPeer>> devices;
  for (std::uint8_t i = 0; i < 12; ++i) {
    devices.push_back(std::make_unique<UdpPeer>(net::SocketAddress::v4(127, 0, 0, 20 + i, 0)));
    FullInfo info;
    info.serial[5] = i;
    devices.back()->send_to(info.bytes(), to);
    if (i == 0) devices.back()->send_to(info.bytes(), to);  // an address answers more than once
  }
  lasercube_network::DiscoverDacs scan({}, std::move(main), std::nullopt);
  const auto found = lasercube_network::list_devices(scan);
  ASSERT_EQ(found.size(), 10u);
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].info.ip_address,
              (IpAddress{Ipv4Address{{127, 0, 0, static_cast<std::uint8_t>(20 + i)}}}));
  }
}

lasercube_network::AddressedDevice addressed(const FullInfo& info, Ipv4Address ip) {
  auto status = lasercube_network::LaserCubeNetworkStatus::parse(info.bytes(), ip).value();
  const auto profile = lasercube_network::ConnectionProfile::for_status(status);
  return {status, profile, net::SocketAddress::v4(ip, lasercube_network::kCommandPort)};
}

TEST(NetworkDiscovery, LaserCubesAreNamedBySerialOrAddress) {
  const Ipv4Address ip{{192, 168, 1, 50}};
  struct Case {
    std::array<std::uint8_t, 6> serial;
    std::string model;
    std::uint8_t connection;
    std::uint32_t rate_max;
    std::string id, alias, name;
    std::uint32_t chunk, pps_max;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0},
       "",
       0,
       0,
       "lasercube-network:192.168.1.50",
       "",
       "LaserCube 192.168.1.50",
       80,
       30000},
      {{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F},
       "M1",
       1,
       40000,
       "lasercube-network:0A1B2C3D4E5F",
       "lasercube-network:192.168.1.50",
       "M1 192.168.1.50",
       140,
       40000},
  };
  for (const Case& c : cases) {
    FullInfo info;
    info.serial = c.serial;
    info.model_name = c.model;
    info.connection_type = c.connection;
    info.point_rate_max = c.rate_max;
    const DiscoveredDevice d = lasercube_network::device_of(addressed(info, ip));
    EXPECT_EQ(d.info.stable_id, c.id);
    EXPECT_EQ(d.info.alias_ids,
              c.alias.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.alias});
    EXPECT_EQ(d.info.name, c.name);
    EXPECT_EQ(d.caps.max_points_per_chunk, c.chunk) << c.name;
    EXPECT_EQ(d.caps.pps_max, c.pps_max) << c.name;
  }
  lasercube_network::LaserCubeNetworkDiscoverer discoverer;
  EXPECT_EQ(discoverer.connect(std::make_unique<ConnectData>()).error().message(),
            "invalid configuration: internal: connect data for LaserCube Network routed to wrong discoverer "
            "(registry "
            "invariant violation)");
}

TEST(NetworkDiscovery, ALaserCubeScanSkipsBadRepliesAndAsksOnlyNewDevicesThatAreAlive) {
  auto main = net::UdpSocket::bind(net::SocketAddress::v4(127, 0, 0, 1, 0)).value();
  ASSERT_TRUE(main.set_read_timeout(300ms));
  const net::SocketAddress to = main.local_address().value();
  UdpPeer alive_only(net::SocketAddress::v4(127, 0, 0, 41, 0));
  const std::uint16_t command_port = alive_only.address().port;
  UdpPeer answering(net::SocketAddress::v4(127, 0, 0, 40, command_port));
  lasercube_network::DiscoverDacs scan({}, std::move(main), std::nullopt, command_port);

  auto old_version = FullInfo{}.bytes();
  old_version[2] = 1;
  answering.send_to(old_version, to);  // discarded, the scan goes on
  answering.send_to(FullInfo{}.bytes(), to);
  alive_only.send_to({0x27, 0x00}, to);
  const auto first = scan.next_device();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->addr.ip, answering.address().ip);

  // The alive reply is answered with a full-info request to its address.
  EXPECT_FALSE(scan.next_device().has_value());
  const auto request = alive_only.receive();
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->bytes, std::vector<std::uint8_t>{0x77});
  alive_only.send_to(FullInfo{}.bytes(), to);
  const auto second = scan.next_device();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->addr.ip, alive_only.address().ip);

  // An alive reply from a listed device asks nothing.
  answering.send_to({0x27, 0x00}, to);
  EXPECT_FALSE(scan.next_device().has_value());
  EXPECT_FALSE(answering.receive(200ms).has_value());
}

}  // namespace network_discovery_test
