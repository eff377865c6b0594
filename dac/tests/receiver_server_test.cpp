// IDN receiver server on loopback: its replies, how it tracks its one
// client, that a second sender cannot take the stream over, and the client
// time-out on a fake clock.

#include <gtest/gtest.h>

#include <chrono>

#include "dac/protocols/idn/wire.hpp"
#include "dac/receiver/packet_builder.hpp"
#include "dac/receiver/server.hpp"
#include "support/fake_clock.hpp"
#include "support/idn_messages.hpp"
#include "support/recording_behavior.hpp"

namespace receiver_server_test {

using namespace quorvexia::dac;
using namespace quorvexia::dac::receiver;
using namespace std::chrono_literals;
using quorvexia::dac::testing::BehaviorLog;
using quorvexia::dac::testing::channel_message;
using quorvexia::dac::testing::FakeClock;
using quorvexia::dac::testing::kXyrgbiTags;
using quorvexia::dac::testing::MessageConfig;
using quorvexia::dac::testing::RecordingBehavior;
using quorvexia::dac::testing::UdpPeer;
using quorvexia::dac::testing::xyrgbi_sample;
using Bytes = std::vector<std::uint8_t>;

struct Rig {
  std::shared_ptr<BehaviorLog> log = std::make_shared<BehaviorLog>();
  FakeClock clock;
  std::optional<ServerHandle> handle;

  explicit Rig(ServerConfig config = ServerConfig::make("Quorvexia Test")) {
    handle.emplace(
        IdnServer::spawn(std::move(config), std::make_unique<RecordingBehavior>(log), clock).value());
  }
  const net::SocketAddress& address() const { return handle->local_address(); }

  // Sends and returns the reply (none after the generous wait).
  std::optional<Bytes> ask(UdpPeer& client, const Bytes& request) {
    client.send_to(request, address());
    auto got = client.receive();
    if (!got) return std::nullopt;
    return got->bytes;
  }
  // Everything sent before by this client has been handled once its ping is answered.
  void sync(UdpPeer& client) {
    auto reply = ask(client, {0x08, 0, 0x77, 0x77});
    ASSERT_TRUE(reply);
    ASSERT_EQ((*reply)[0], 0x09);
  }
};

Bytes frame_message(std::uint8_t command = 0x40, std::uint16_t sequence = 1) {
  return channel_message(0xC002, MessageConfig{kXyrgbiTags}, 0x20000000,
                         xyrgbi_sample(100, -100, 255, 0, 0, 255), command, sequence);
}

TEST(ReceiverServer, AnswersScanServiceMapPingAndParameterRequests) {
  Rig rig;
  UdpPeer client;
  auto scan = rig.ask(client, {0x10, 0x05, 0x12, 0x34}).value();
  ASSERT_EQ(scan.size(), 44u);
  EXPECT_EQ(Bytes(scan.begin(), scan.begin() + 8), (Bytes{0x11, 0x05, 0x12, 0x34, 40, 0x10, 0x01, 0x00}));
  EXPECT_EQ(scan[8], 15);  // unit id: 14 name bytes + 1
  EXPECT_EQ(scan[9], 0x7F);
  EXPECT_EQ(idn::null_terminated_str(std::span(scan).subspan(24, 20)), "Quorvexia Test");

  auto map = rig.ask(client, {0x12, 0, 0, 9}).value();
  EXPECT_EQ(map[3], 9);
  const idn::ServiceMap services = idn::parse_service_map(map);
  ASSERT_EQ(services.services.size(), 1u);
  EXPECT_EQ(services.services[0].name, "Laser1");
  EXPECT_EQ(services.services[0].service_id, 1);

  EXPECT_EQ(rig.ask(client, {0x08, 1, 0, 2, 0xAA, 0xBB}).value(), (Bytes{0x09, 1, 0, 2, 0xAA, 0xBB}));
  EXPECT_EQ(rig.ask(client, {0x20, 0, 0, 3}).value(),
            (Bytes{0x21, 0, 0, 3, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(rig.ask(client, {0x22, 0, 0, 4, 7, 0, 0x01, 0x02}).value(),
            (Bytes{0x23, 0, 0, 4, 7, 0, 0x01, 0x02, 0x12, 0x34, 0x56, 0x78}));

  // A 3-byte datagram and an unknown command get no reply: the next reply is the ping's.
  client.send_to({0x10, 0, 0}, rig.address());
  client.send_to({0x7E, 0, 0, 0}, rig.address());
  rig.sync(client);
  EXPECT_TRUE(rig.log->read([](BehaviorLog& l) { return l.connected.empty(); }));
}

TEST(ReceiverServer, NamesAreCutAtCharacterBoundaries) {
  EXPECT_EQ(cut_utf8(std::string(25, 'a'), 20), std::string(20, 'a'));
  const std::string two_byte = std::string(19, 'a') + "\xC3\xA9";  // bytes 20 and 21 form one character
  EXPECT_EQ(cut_utf8(two_byte, 20), std::string(19, 'a'));
  const Bytes scan = build_scan_response(0, 0, {}, two_byte, 0x10, 1);
  EXPECT_EQ(scan[24 + 18], 'a');
  EXPECT_EQ(scan[24 + 19], 0);
  const Bytes ack = build_ack_response(3, 0x0102, -20);
  EXPECT_EQ(ack, (Bytes{0x47, 3, 1, 2, 12, 0xEC, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0}));
}

TEST(ReceiverServer, OneClientPerAddressWhateverItsPort) {
  Rig rig;
  UdpPeer first(net::SocketAddress::v4(127, 0, 0, 2, 0));
  UdpPeer second(net::SocketAddress::v4(127, 0, 0, 2, 0));
  first.send_to(frame_message(), rig.address());
  rig.sync(first);
  second.send_to(frame_message(), rig.address());
  rig.sync(second);
  EXPECT_EQ(rig.log->read([](BehaviorLog& l) { return l.connected.size(); }), 1u);
  // The configuration is cached per port: the second port's message decoded with its own.
  EXPECT_EQ(rig.log->read([](BehaviorLog& l) { return l.chunks.size(); }), 2u);
  EXPECT_EQ(rig.log->read([](BehaviorLog& l) { return l.chunks[0].samples.size(); }), 1u);
}

TEST(ReceiverServer, AnotherSenderCannotTakeTheStreamOver) {
  Rig rig;
  UdpPeer owner(net::SocketAddress::v4(127, 0, 0, 2, 0));
  UdpPeer stranger(net::SocketAddress::v4(127, 0, 0, 3, 0));
  owner.send_to(frame_message(), rig.address());
  rig.sync(owner);

  stranger.send_to(frame_message(), rig.address());
  const auto refused = rig.ask(stranger, frame_message(0x41, 7)).value();
  EXPECT_EQ(refused[0], 0x47);
  EXPECT_EQ(static_cast<std::int8_t>(refused[5]), -20);  // all sessions are occupied
  // A close from the stranger changes nothing; its close with acknowledge is still answered.
  stranger.send_to({0x44, 0, 0, 8}, rig.address());
  EXPECT_EQ(rig.ask(stranger, {0x45, 0, 0, 9}).value()[5], 0);

  const auto accepted = rig.ask(owner, frame_message(0x41, 3)).value();
  EXPECT_EQ(accepted[5], 0);
  rig.log->read([&](BehaviorLog& l) {
    EXPECT_EQ(l.connected.size(), 1u);
    EXPECT_EQ(l.disconnected, 0);
    EXPECT_EQ(l.chunks.size(), 2u);
    for (const auto& c : l.chunks) EXPECT_EQ(c.source.ip, owner.address().ip);
  });

  // Once the owner closes, the other sender is served.
  owner.send_to({0x44, 0, 0, 4}, rig.address());
  rig.sync(owner);
  stranger.send_to(frame_message(), rig.address());
  rig.sync(stranger);
  rig.log->read([&](BehaviorLog& l) {
    EXPECT_EQ(l.disconnected, 1);
    ASSERT_EQ(l.connected.size(), 2u);
    EXPECT_EQ(l.connected[1].ip, stranger.address().ip);
    EXPECT_EQ(l.chunks.back().source.ip, stranger.address().ip);
  });
}

TEST(ReceiverServer, ASilentClientIsDroppedAndItsConfigurationForgotten) {
  Rig rig;
  UdpPeer client(net::SocketAddress::v4(127, 0, 0, 2, 0));
  client.send_to(frame_message(), rig.address());
  rig.sync(client);
  rig.clock.advance(1200ms);
  ASSERT_TRUE(rig.log->wait_for([](const BehaviorLog& l) { return l.disconnected == 1; }));

  // Samples without a configuration are no longer understood.
  client.send_to(channel_message(0x8002, std::nullopt, 0x20000000, xyrgbi_sample(1, 1, 1, 1, 1, 1)),
                 rig.address());
  rig.sync(client);
  rig.log->read([](BehaviorLog& l) {
    EXPECT_EQ(l.connected.size(), 2u);
    EXPECT_EQ(l.chunks.size(), 1u);
    EXPECT_EQ(l.disconnected, 1);
  });
}

TEST(ReceiverServer, BindFailuresAreReturned) {
  Rig rig;
  ServerConfig config = ServerConfig::make("second");
  config.bind_address = rig.address();
  auto second = IdnServer::make(config, std::make_unique<RecordingBehavior>(rig.log));
  EXPECT_FALSE(second.has_value());
}

}  // namespace receiver_server_test
