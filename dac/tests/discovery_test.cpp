#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dac/discovery/dac.hpp"
#include "dac/net/interfaces.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_discoverer.hpp"

namespace quorvexia::dac {
namespace discovery_test {

using testing::DiscovererScript;
using testing::DriverLog;
using testing::fake_device;
using testing::FakeClock;
using testing::FakeDiscoverer;

TEST(SlugifyDeviceId, Cases) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  Helios  DAC #1 ", "helios-dac-1"},
      {"LaserCube \xC3\x9CSB", "lasercube-sb"},
      {"A_B", "a-b"},
      {"---", ""},
      {"", ""},
      {"Beam\xC2\xA0\xE2\x80\x83Two", "beam-two"},  // no-break and em spaces
  };
  for (const auto& [name, slug] : cases) EXPECT_EQ(slugify_device_id(name), slug) << name;
}

TEST(DacDiscovery, WithNothingRegistered) {
  DacDiscovery registry(EnabledDacTypes::none());
  EXPECT_EQ(registry.size(), 0u);
  EXPECT_TRUE(registry.scan().empty());
  EXPECT_EQ(registry.open_by_id("helios:x").error().message(),
            "disconnected: DAC not found: helios:x (no discoverer registered for prefix \"helios\")");
  EXPECT_EQ(registry.open_by_id("x").error().message(), "disconnected: DAC not found: x");
  // Every built-in family enabled, whether or not its discoverer can work
  // here (no USB context in a sandbox): still a usable registry.
  DacDiscovery all(EnabledDacTypes::all());
  const std::string missing = all.open_by_id("helios:x").error().message();
  EXPECT_EQ(missing.rfind("disconnected: DAC not found: helios:x", 0), 0u) << missing;
}

// Built-in rows for the tests: Helios fails to create its USB context,
// EtherDream and IDN work.
std::shared_ptr<DiscovererScript> g_ether_script;
std::shared_ptr<DiscovererScript> g_idn_script;
FakeClock g_clock;

const BuiltinDiscoverer kTable[] = {
    {DacFamily::Idn,
     [] {
       return std::unique_ptr<Discoverer>(new FakeDiscoverer(DacFamily::Idn, "idn", g_idn_script, g_clock));
     }},
    {DacFamily::Helios, [] { return std::unique_ptr<Discoverer>(); }},
    {DacFamily::EtherDream,
     [] {
       return std::unique_ptr<Discoverer>(
           new FakeDiscoverer(DacFamily::EtherDream, "etherdream", g_ether_script, g_clock));
     }},
};

class BuiltinDiscovery : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ether_script = std::make_shared<DiscovererScript>();
    g_idn_script = std::make_shared<DiscovererScript>();
  }
};

TEST_F(BuiltinDiscovery, RegistersEnabledFamiliesInFamilyOrder) {
  auto log = std::make_shared<DriverLog>();
  g_ether_script->devices.push_back(fake_device(DacFamily::EtherDream, "etherdream:aa", log));
  g_idn_script->devices.push_back(fake_device(DacFamily::Idn, "idn:bb", log));
  DacDiscovery registry(EnabledDacTypes::all(), kTable);
  ASSERT_EQ(registry.size(), 2u);  // Helios left out: its context could not be made
  const auto devices = registry.scan();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].info.stable_id, "etherdream:aa");
  EXPECT_EQ(devices[0].discoverer_index, 0u);
  EXPECT_EQ(devices[1].info.stable_id, "idn:bb");
  EXPECT_EQ(devices[1].discoverer_index, 1u);
}

TEST_F(BuiltinDiscovery, UnregisteredPrefixFailsWithoutScanning) {
  DacDiscovery registry(EnabledDacTypes::none().enable(DacFamily::EtherDream), kTable);
  ASSERT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry.open_by_id("idn:bb").error().message(),
            "disconnected: DAC not found: idn:bb (no discoverer registered for prefix \"idn\")");
  EXPECT_EQ(g_ether_script->scans, 0);
  EXPECT_EQ(g_idn_script->scans, 0);
}

TEST_F(BuiltinDiscovery, OpensByIdOrAliasWithTheDriversCaps) {
  auto log = std::make_shared<DriverLog>();
  auto device = fake_device(DacFamily::EtherDream, "etherdream:aa", log,
                            DacCapabilities{1000, 1, 50000, OutputModel::NetworkFifo});
  device.info.alias_ids.push_back("etherdream:old-form");
  g_ether_script->devices.push_back(device);
  DacDiscovery registry(EnabledDacTypes::all(), kTable);
  auto dac = registry.open_by_id("etherdream:old-form");
  ASSERT_TRUE(dac.has_value()) << dac.error();
  EXPECT_EQ(dac->info.id, "etherdream:aa");
  EXPECT_EQ(dac->info.caps.pps_max, 50000u);
  ASSERT_TRUE(dac->reconnect_target.has_value());
  EXPECT_EQ(dac->reconnect_target->device_id, "etherdream:aa");
  EXPECT_FALSE(dac->reconnect_target->discovery_factory);
  EXPECT_EQ(g_idn_script->scans, 0);  // only the prefix's discoverer scanned
  EXPECT_EQ(registry.open_by_id("etherdream:zz").error().message(),
            "disconnected: DAC not found: etherdream:zz");
}

TEST_F(BuiltinDiscovery, AnIdTwoDevicesReportIsAmbiguous) {
  auto log = std::make_shared<DriverLog>();
  auto a = fake_device(DacFamily::EtherDream, "etherdream:projector", log);
  a.info.alias_ids.push_back("etherdream:usb-1-2");
  auto b = fake_device(DacFamily::EtherDream, "etherdream:projector", log);
  b.info.alias_ids.push_back("etherdream:usb-1-3");
  g_ether_script->devices = {a, b};
  DacDiscovery registry(EnabledDacTypes::all(), kTable);
  EXPECT_EQ(registry.open_by_id("etherdream:projector").error().message(),
            "disconnected: DAC id etherdream:projector is ambiguous: 2 devices report it");
  auto second = registry.open_by_id("etherdream:usb-1-3");
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->info.id, "etherdream:projector");
  EXPECT_EQ(log->connects, 0);  // opened, not yet connected
}

TEST_F(BuiltinDiscovery, ConnectRoutesByIndex) {
  auto log = std::make_shared<DriverLog>();
  g_ether_script->devices.push_back(fake_device(DacFamily::EtherDream, "etherdream:aa", log));
  DacDiscovery registry(EnabledDacTypes::all(), kTable);

  auto loose = DiscoveredDevice::make(DiscoveredDeviceInfo::make(DacFamily::Idn, "idn:1", "x"), nullptr);
  EXPECT_EQ(registry.connect(std::move(loose)).error().message(),
            "invalid configuration: DiscoveredDevice has no discoverer_index — was it produced by a registry "
            "scan?");

  auto far = DiscoveredDevice::make(DiscoveredDeviceInfo::make(DacFamily::Idn, "idn:1", "x"), nullptr);
  far.discoverer_index = 9;
  EXPECT_EQ(registry.connect(std::move(far)).error().message(),
            "invalid configuration: discoverer for idn:1 not found in registry");

  // Connect data of another discoverer reaches it only by a broken index.
  auto foreign = DiscoveredDevice::make(DiscoveredDeviceInfo::make(DacFamily::Idn, "idn:1", "x"),
                                        std::make_unique<ConnectData>());
  foreign.discoverer_index = 0;
  EXPECT_EQ(
      registry.connect(std::move(foreign)).error().message(),
      "invalid configuration: internal: connect data for EtherDream routed to wrong discoverer (registry "
      "invariant violation)");
}

TEST(DacDiscoveryDeathTest, DuplicatePrefixStopsTheProgram) {
  FakeClock clock;
  auto script = std::make_shared<DiscovererScript>();
  auto build = [&] {
    DacDiscovery registry(EnabledDacTypes::none());
    registry.register_discoverer(
        std::make_unique<FakeDiscoverer>(DacType::custom("Virtual"), "virtual", script, clock));
    registry.register_discoverer(
        std::make_unique<FakeDiscoverer>(DacType::custom("Virtual"), "virtual", script, clock));
  };
  EXPECT_DEATH(build(), "DacDiscovery::register: duplicate discoverer prefix \"virtual\"");
  auto empty = [&] {
    DacDiscovery registry(EnabledDacTypes::none());
    registry.register_discoverer(
        std::make_unique<FakeDiscoverer>(DacType::custom("Virtual"), "", script, clock));
  };
  EXPECT_DEATH(empty(), "DacDiscovery::register: discoverer prefix must not be empty");
}

TEST(NetUtils, InterfacesLeaveLoopbackOutAndBroadcastSocketsBind) {
  auto interfaces = net::get_local_interfaces();
  ASSERT_TRUE(interfaces.has_value());
  for (const auto& i : *interfaces) EXPECT_NE(i.address.octets[0], 127) << i.address.to_string();
  auto socket = net::broadcast_socket_bound_to(Ipv4Address{{127, 0, 0, 1}});
  ASSERT_TRUE(socket.has_value()) << socket.error().message();
  EXPECT_TRUE(socket->valid());
  auto refused = net::broadcast_socket_bound_to(Ipv4Address{{192, 0, 2, 250}});  // not this machine's
  EXPECT_FALSE(refused.has_value());
}

}  // namespace discovery_test
}  // namespace quorvexia::dac
