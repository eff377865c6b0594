// DNS-SD advertising of the OSC input port through a fake responder: the
// record advertised, one registration at a time, and the failure paths.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/util/host_name.hpp"
#include "runtime/osc/mdns.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace quorvexia::runtime;
using quorvexia::runtime::testing::LogCapture;

// What every fake responder was asked, in order.
struct Calls {
  std::vector<std::string> lines;
  std::vector<MdnsServiceRecord> records;
  int live = 0;  // responders not yet destroyed
};

struct FakeResponder final : MdnsResponder {
  explicit FakeResponder(std::shared_ptr<Calls> c, bool refuse) : calls(std::move(c)), refuse(refuse) {
    ++calls->live;
  }
  ~FakeResponder() override { --calls->live; }
  std::expected<void, std::string> register_service(const MdnsServiceRecord& r) override {
    if (refuse) return std::unexpected(std::string("name conflict"));
    calls->records.push_back(r);
    calls->lines.push_back("register " + r.instance_name);
    return {};
  }
  void unregister(const std::string& full_name) override { calls->lines.push_back("unregister " + full_name); }
  void shutdown() override { calls->lines.push_back("shutdown"); }
  std::shared_ptr<Calls> calls;
  bool refuse;
};

struct Rig {
  std::shared_ptr<Calls> calls = std::make_shared<Calls>();
  bool fail_create = false;
  bool refuse_register = false;
  std::optional<std::string> host = "studio-pc";

  OscServiceAdvertiser make() {
    return OscServiceAdvertiser(
        [this]() -> std::expected<std::unique_ptr<MdnsResponder>, std::string> {
          if (fail_create) return std::unexpected(std::string("no daemon"));
          return std::make_unique<FakeResponder>(calls, refuse_register);
        },
        [this] { return host; });
  }
};

TEST(OscAdvertising, AdvertisesTheInputPortUnderTheHostName) {
  LogCapture log;
  Rig rig;
  auto advertiser = rig.make();
  advertiser.register_port(9000);
  ASSERT_EQ(rig.calls->records.size(), 1u);
  const auto& r = rig.calls->records[0];
  EXPECT_EQ(r.service_type, "_osc._udp.local.");
  EXPECT_EQ(r.instance_name, "Quorvexia (studio-pc)");
  EXPECT_EQ(r.host_name, "studio-pc.local.");
  EXPECT_EQ(r.port, 9000);
  EXPECT_EQ(advertiser.full_name(), "Quorvexia (studio-pc)._osc._udp.local.");
  EXPECT_EQ(log.count("[OSC] Advertising mDNS service: Quorvexia (studio-pc)._osc._udp.local. on port 9000"), 1u);

  rig.host.reset();
  advertiser.register_port(9001);
  EXPECT_EQ(rig.calls->records.back().instance_name, "Quorvexia (unknown)");
  EXPECT_EQ(rig.calls->records.back().host_name, "unknown.local.");
}

TEST(OscAdvertising, EachEnableLeavesOneRegistration) {
  LogCapture log;
  Rig rig;
  {
    auto advertiser = rig.make();
    advertiser.register_port(9000);
    advertiser.register_port(9000);
    EXPECT_EQ(rig.calls->live, 1);
    EXPECT_EQ(rig.calls->lines,
              (std::vector<std::string>{"register Quorvexia (studio-pc)",
                                        "unregister Quorvexia (studio-pc)._osc._udp.local.", "shutdown",
                                        "register Quorvexia (studio-pc)"}));
    std::vector<std::string> order;
    for (const auto& l : log.lines())
      if (l.message.starts_with("[OSC]")) order.push_back(l.message.substr(0, l.message.find(':')));
    EXPECT_EQ(order, (std::vector<std::string>{"[OSC] Advertising mDNS service", "[OSC] Removing mDNS service",
                                               "[OSC] Advertising mDNS service"}));
    for (const auto& l : log.lines()) EXPECT_EQ(l.logger, "quorvexia_runtime::osc::mdns");
  }
  // Dropping the advertiser withdraws the service.
  EXPECT_EQ(rig.calls->live, 0);
  EXPECT_EQ(rig.calls->lines.back(), "shutdown");
}

TEST(OscAdvertising, WithdrawingWithoutARegistrationIsSilent) {
  LogCapture log;
  Rig rig;
  rig.refuse_register = true;
  auto advertiser = rig.make();
  advertiser.unregister();
  advertiser.register_port(9000);
  EXPECT_EQ(log.count("[OSC] Failed to register mDNS service: name conflict"), 1u);
  EXPECT_EQ(rig.calls->live, 0);  // the refused responder is dropped
  advertiser.unregister();
  EXPECT_EQ(log.count("mDNS"), 1u);
  EXPECT_FALSE(advertiser.full_name());
}

TEST(OscAdvertising, FailuresLeaveTheServiceUnadvertised) {
  LogCapture log;
  Rig rig;
  rig.fail_create = true;
  auto advertiser = rig.make();
  advertiser.register_port(9000);
  EXPECT_EQ(log.count("[OSC] Failed to create mDNS daemon: no daemon"), 1u);
  EXPECT_FALSE(advertiser.full_name());

  rig.fail_create = false;
  rig.host = std::string(60, 'h');
  advertiser.register_port(9000);
  EXPECT_EQ(log.count("[OSC] Failed to create mDNS service info:"), 1u);
  EXPECT_EQ(rig.calls->live, 0);
  EXPECT_FALSE(advertiser.full_name());
}

TEST(OscAdvertising, InstanceNamesEscapeDotsAndBackslashes) {
  EXPECT_EQ(escape_instance_name("Quorvexia (a.b\\c)"), "Quorvexia (a\\.b\\\\c)");
}

TEST(OscAdvertising, TheMachineHostNameIsTrimmedText) {
  auto name = quorvexia::engine::machine_host_name();
  ASSERT_TRUE(name);  // every Linux machine has one
  EXPECT_FALSE(name->empty());
  EXPECT_EQ(name->find_first_of(" \n\t"), std::string::npos);
}

}  // namespace
