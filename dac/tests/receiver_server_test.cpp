// IDN receiver server on loopback: its replies, how it tracks its one
// client, that a second sender cannot take the stream over, and the client
// time-out on a fake clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "dac/protocols/idn/wire.hpp"
#include "dac/receiver/packet_builder.hpp"
#include "dac/receiver/server.hpp"
#include "support/fake_audio.hpp"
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

TEST(ReceiverServer, AnotherSenderCannotTakeTheStreamOver) {
  // Another host, and another port of the client's own host.
  for (const net::SocketAddress other : {net::SocketAddress::v4(127, 0, 0, 3, 0), net::SocketAddress::v4(127, 0, 0, 2, 0)}) {
    Rig rig;
    quorvexia::dac::testing::LogCapture log({"quorvexia_dac::receiver::server"});
    UdpPeer owner(net::SocketAddress::v4(127, 0, 0, 2, 0));
    UdpPeer stranger(other);
    const std::string label = stranger.address().to_string();
    owner.send_to(frame_message(), rig.address());
    rig.sync(owner);

    stranger.send_to(frame_message(), rig.address());
    stranger.send_to(frame_message(), rig.address());
    const auto refused = rig.ask(stranger, frame_message(0x41, 7)).value();
    EXPECT_EQ(refused[0], 0x47) << label;
    EXPECT_EQ(static_cast<std::int8_t>(refused[5]), -20) << label;  // all sessions are occupied
    // A close from the stranger changes nothing; its close with acknowledge is still answered.
    stranger.send_to({0x44, 0, 0, 8}, rig.address());
    EXPECT_EQ(rig.ask(stranger, {0x45, 0, 0, 9}).value()[5], 0) << label;

    // The owner's stored configuration is still in force: samples alone are understood.
    const auto accepted =
        rig.ask(owner, channel_message(0x8002, std::nullopt, 0x20000000, xyrgbi_sample(1, 1, 1, 1, 1, 1), 0x41, 3))
            .value();
    EXPECT_EQ(accepted[5], 0) << label;
    rig.log->read([&](BehaviorLog& l) {
      EXPECT_EQ(l.connected.size(), 1u) << label;
      EXPECT_EQ(l.disconnected, 0) << label;
      EXPECT_EQ(l.chunks.size(), 2u) << label;
      for (const auto& c : l.chunks) EXPECT_EQ(c.source, owner.address()) << label;
    });
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("IDN receiver busy"); }),
              1)
        << label;

    // Once the owner closes, the other sender is served.
    owner.send_to({0x44, 0, 0, 4}, rig.address());
    rig.sync(owner);
    stranger.send_to(frame_message(), rig.address());
    rig.sync(stranger);
    rig.log->read([&](BehaviorLog& l) {
      EXPECT_EQ(l.disconnected, 1) << label;
      ASSERT_EQ(l.connected.size(), 2u) << label;
      EXPECT_EQ(l.connected[1], stranger.address()) << label;
      EXPECT_EQ(l.chunks.back().source, stranger.address()) << label;
    });
  }
}

// One frame of high-resolution samples (10 bytes each), numbered so that
// every sample differs.
struct HighResFrame {
  explicit HighResFrame(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto x = static_cast<std::int16_t>(static_cast<int>(i % 30000) - 15000);
      const auto y = static_cast<std::int16_t>(-static_cast<int>(i % 1000));
      const auto r = static_cast<std::uint16_t>(i);
      const auto g = static_cast<std::uint16_t>(65535 - i);
      const auto b = static_cast<std::uint16_t>(i * 7);
      for (const std::uint16_t v : {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), r, g, b})
        wire::put_be16(bytes, v);
      samples.push_back(ReceivedSample{static_cast<float>(x) / 32767.0f, static_cast<float>(y) / 32767.0f,
                                       static_cast<float>(r) / 65535.0f, static_cast<float>(g) / 65535.0f,
                                       static_cast<float>(b) / 65535.0f});
    }
  }
  // The frame cut at byte offsets into fragments of `cut` bytes (the last
  // takes the rest), with consecutive sequence numbers from `sequence`.
  std::vector<Bytes> fragments(std::size_t cut, std::uint16_t sequence) const {
    static const std::vector<std::uint16_t> tags = {0x4200, 0x4010, 0x4210, 0x4010, 0x527E,
                                                    0x4010, 0x5214, 0x4010, 0x51CC, 0x4010};
    std::vector<Bytes> out;
    for (std::size_t at = 0; at < bytes.size(); at += cut) {
      const Bytes part(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + cut, bytes.size())));
      const bool first = at == 0;
      const bool last = at + cut >= bytes.size();
      const std::uint16_t content_id = first ? 0xC003 : (last ? 0xC0C0 : 0x80C0);
      out.push_back(channel_message(content_id, first ? std::optional(MessageConfig{tags}) : std::nullopt,
                                    first ? std::optional<std::uint32_t>(0x20000000 | 500000) : std::nullopt,
                                    part, 0x40, static_cast<std::uint16_t>(sequence + out.size())));
    }
    return out;
  }
  Bytes bytes;
  std::vector<ReceivedSample> samples;
};

TEST(ReceiverServer, AFrameCutAtByteOffsetsArrivesWhole) {
  Rig rig;
  UdpPeer client(net::SocketAddress::v4(127, 0, 0, 2, 0));
  // 150000 sample bytes cut at 65244 and 130488: no cut falls between samples.
  const HighResFrame frame(15000);
  const auto fragments = frame.fragments(65244, 10);
  ASSERT_EQ(fragments.size(), 3u);
  for (const Bytes& f : fragments) {
    client.send_to(f, rig.address());
    rig.sync(client);
  }
  // The same again, its middle fragment lost: only that frame is dropped.
  const auto lossy = frame.fragments(65244, 13);
  client.send_to(lossy[0], rig.address());
  client.send_to(lossy[2], rig.address());
  rig.sync(client);
  const HighResFrame next(12000);
  for (const Bytes& f : next.fragments(65244, 16)) {
    client.send_to(f, rig.address());
    rig.sync(client);
  }
  rig.log->read([&](BehaviorLog& l) {
    ASSERT_EQ(l.chunks.size(), 2u);
    EXPECT_TRUE(l.chunks[0].completes_frame);
    EXPECT_EQ(l.chunks[0].samples, frame.samples);
    EXPECT_EQ(l.chunks[1].samples, next.samples);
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
