// IDN discovery: devices and stable ids from scanned servers, how replies
// are merged into servers, and a real scan by broadcast inside a network
// namespace of the test's own, ending in a session that streams to the
// receiver it found.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "dac/discovery/dac.hpp"
#include "dac/presentation/frame_session.hpp"
#include "dac/presentation/session_config.hpp"
#include "dac/protocols/idn/discovery.hpp"
#include "dac/receiver/packet_builder.hpp"
#include "dac/receiver/server.hpp"
#include "support/lit_frames.hpp"
#include "support/netns.hpp"
#include "support/recording_behavior.hpp"
#include "support/udp_peer.hpp"

namespace idn_discovery_test {

using namespace quorvexia::dac;
using namespace quorvexia::dac::idn;
using namespace std::chrono_literals;
using quorvexia::dac::testing::BehaviorLog;
using quorvexia::dac::testing::RecordingBehavior;
using quorvexia::dac::testing::Verdict;

ServiceInfo service(std::uint8_t id, std::uint8_t type, std::string name) {
  return ServiceInfo{std::move(name), ServiceType::from_code(type), id, 0, 0};
}

TEST(IdnDiscovery, DevicesAreTheLaserProjectorServices) {
  ServerInfo two;
  two.hostname = "rig";
  two.addresses.push_back(net::SocketAddress::v4(192, 0, 2, 20, 7255));
  for (std::uint8_t i = 0; i < 16; ++i) two.unit_id[i] = i;
  two.services = {service(1, 0x80, "Laser1"), service(2, 0x81, "Laser2"), service(3, 0x05, "DMX")};
  ServerInfo one = two;
  one.unit_id[0] = 0xAA;
  one.services = {service(1, 0x80, "Laser1")};
  ServerInfo nowhere = one;
  nowhere.unit_id[0] = 0xBB;
  nowhere.hostname = "far";
  nowhere.addresses.clear();
  ServerInfo none = two;
  none.services = {service(3, 0x05, "DMX")};

  const auto devices = devices_of({two, one, nowhere, none});
  ASSERT_EQ(devices.size(), 4u);
  EXPECT_EQ(devices[0].info.stable_id, "idn:000102030405060708090a0b0c0d0e0f:1");
  EXPECT_EQ(devices[1].info.stable_id, "idn:000102030405060708090a0b0c0d0e0f:2");
  EXPECT_EQ(devices[0].info.name, "192.0.2.20 (Laser1)");
  EXPECT_EQ(devices[1].info.name, "192.0.2.20 (Laser2)");
  EXPECT_EQ(devices[0].info.alias_ids, std::vector<std::string>{"idn:rig"});
  EXPECT_EQ(devices[0].info.hostname, "rig");
  EXPECT_EQ(devices[2].info.name, "192.0.2.20");
  EXPECT_EQ(devices[3].info.name, "far");
  EXPECT_FALSE(devices[3].info.ip_address.has_value());
  EXPECT_EQ(devices[0].caps, caps_for_dac_type(DacFamily::Idn));
  EXPECT_FALSE(devices[0].info.busy);

  // The scan reply's status: only the occupied bit (0x10) makes a device busy.
  for (const auto& [status, busy] : std::vector<std::pair<std::uint8_t, bool>>{
           {0x01, false}, {0x10, true}, {0x11, true}, {0x80, false}, {0x00, false}}) {
    ServerInfo server = one;
    server.status = status;
    const auto found = devices_of({server});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].info.busy, busy) << int(status);
  }
}

TEST(IdnDiscovery, RepliesAreMergedByUnitIdAndSource) {
  std::map<UnitId, ServerInfo> servers;
  std::unordered_map<net::SocketAddress, UnitId> addresses;
  ScanResponse first;
  first.unit_id[0] = 1;
  first.protocol_version = 0x21;
  const char name[] = "alpha";
  std::copy(name, name + 5, first.host_name.begin());
  const auto a = net::SocketAddress::v4(10, 0, 0, 1, 7255);
  const auto b = net::SocketAddress::v4(10, 0, 1, 1, 7255);
  record_server(servers, addresses, first, a);
  record_server(servers, addresses, first, b);
  record_server(servers, addresses, first, a);
  ASSERT_EQ(servers.size(), 1u);
  const ServerInfo& s = servers.begin()->second;
  EXPECT_EQ(s.addresses, (std::vector<net::SocketAddress>{a, b}));
  EXPECT_EQ(s.hostname, "alpha");
  EXPECT_EQ(s.protocol_version, (std::pair<std::uint8_t, std::uint8_t>{2, 1}));

  // Another unit id from a known source changes nothing.
  ScanResponse other = first;
  other.unit_id[0] = 2;
  record_server(servers, addresses, other, a);
  EXPECT_EQ(servers.size(), 1u);
}

TEST(IdnDiscovery, ForeignConnectDataIsRefused) {
  IdnDiscoverer discoverer;
  EXPECT_EQ(
      discoverer.connect(std::make_unique<ConnectData>()).error().message(),
      "invalid configuration: internal: connect data for IDN routed to wrong discoverer (registry invariant "
      "violation)");
}

TEST(IdnDiscovery, ScansByBroadcastAndStreamsToWhatItFound) {
  const auto outcome = quorvexia::dac::testing::run_in_network_namespace([] {
    Verdict v;
    auto log = std::make_shared<BehaviorLog>();
    auto config = receiver::ServerConfig::make("ns-projector");
    config.bind_address = net::SocketAddress::v4(0, 0, 0, 0, kIdnPort);
    auto handle = receiver::IdnServer::spawn(config, std::make_unique<RecordingBehavior>(log));
    if (!v.check(handle.has_value(), "the receiver could not bind port 7255")) return v.text;

    DacDiscovery discovery(EnabledDacTypes::none());
    discovery.register_discoverer(std::make_unique<IdnDiscoverer>());
    const auto devices = discovery.scan();
    if (!v.check(devices.size() == 1, "expected one device, found " + std::to_string(devices.size())))
      return v.text;
    const std::string id = devices[0].info.stable_id;
    v.check(id == "idn:0d7f6e732d70726f6a6563746f720000:1", "stable id " + id);
    v.check(devices[0].info.alias_ids == std::vector<std::string>{"idn:ns-projector"}, "alias");

    auto dac = discovery.open_by_id(id);
    if (!v.check(dac.has_value(), "open_by_id failed")) return v.text;
    auto session = std::move(*dac).start_frame_session(FrameSessionConfig::make(30000));
    if (!v.check(session.has_value(), "the session did not start")) return v.text;
    session->send_frame(quorvexia::dac::testing::lit_circle(300));
    (void)session->control.arm();
    v.check(log->wait_for([](const BehaviorLog& l) {
      for (const auto& c : l.chunks) {
        for (const auto& s : c.samples) {
          if (s.r > 0) return true;
        }
      }
      return false;
    }),
            "no lit sample reached the receiver");
    (void)session->control.stop();
    (void)session->join();
    return v.text;
  });
  if (outcome.skipped) GTEST_SKIP() << "network namespaces are unavailable here: " << outcome.message;
  EXPECT_EQ(outcome.message, "");
}

TEST(IdnDiscovery, ServiceMapRepliesMustCarryTheRequestsSequence) {
  using quorvexia::dac::testing::UdpPeer;
  UdpPeer server(net::SocketAddress::v4(127, 0, 0, 2, 0));
  UdpPeer other_server(net::SocketAddress::v4(127, 0, 0, 3, 0));
  auto scanner = ServerScanner::make(4, server.address().port).value();
  std::thread answer([&] {
    const auto request = server.receive();
    if (!request || request->bytes.size() != 4 || request->bytes[0] != 0x12) return;
    const std::uint16_t sequence = static_cast<std::uint16_t>(request->bytes[2] << 8 | request->bytes[3]);
    const receiver::Service wrong[] = {receiver::Service::laser_projector(1, "Wrong")};
    const receiver::Service right[] = {receiver::Service::laser_projector(2, "Right")};
    // Another sequence number is ignored; another sender with the right one is taken.
    server.send_to(receiver::build_servicemap_response(0, sequence + 1, wrong, {}), request->from);
    other_server.send_to(receiver::build_servicemap_response(0, sequence, right, {}), request->from);
  });
  ServerInfo info;
  const auto got = scanner.query_service_map(info, server.address());
  answer.join();
  ASSERT_TRUE(got.has_value()) << got.error().message;
  ASSERT_EQ(info.services.size(), 1u);
  EXPECT_EQ(info.services[0].name, "Right");
  EXPECT_EQ(info.services[0].service_id, 2);
}

TEST(IdnDiscovery, AScanSendsThreeNumberedRoundsOfRequests) {
  const auto outcome = quorvexia::dac::testing::run_in_network_namespace([] {
    Verdict v;
    auto listener = net::UdpSocket::open_v4().value();
    (void)listener.set_reuse_address(true);
    if (!v.check(listener.bind_to(net::SocketAddress::v4(0, 0, 0, 0, 0)).has_value(), "bind")) return v.text;
    const std::uint16_t port = listener.local_address().value().port;
    const auto servers = scan_for_servers_with_group(std::chrono::milliseconds(300), 5, port);
    v.check(servers.has_value() && servers->empty(), "nothing answers, so no server");
    // Every round is sent by the time the scan returns; the wait only covers
    // a loaded machine that delivers the last of them late.
    (void)listener.set_read_timeout(std::chrono::seconds(5));
    std::set<std::uint16_t> sequences;
    std::array<std::uint8_t, 64> buffer{};
    auto take = [&](std::size_t size) {
      sequences.insert(static_cast<std::uint16_t>(buffer[2] << 8 | buffer[3]));
      return v.check(size == 4 && buffer[0] == 0x10 && buffer[1] == 5, "not a scan request of group 5");
    };
    while (sequences.size() < 3) {
      auto got = listener.recv_from(buffer);
      if (!got || !take(got->size)) break;
    }
    (void)listener.set_nonblocking(true);
    while (auto got = listener.recv_from(buffer)) {
      if (!take(got->size)) break;
    }
    v.check(sequences == std::set<std::uint16_t>{0, 1, 2}, "expected the rounds 0, 1 and 2");
    return v.text;
  });
  if (outcome.skipped) GTEST_SKIP() << "network namespaces are unavailable here: " << outcome.message;
  EXPECT_EQ(outcome.message, "");
}

}  // namespace idn_discovery_test
