// IDN stream against a scripted loopback peer on a fake clock: how frames
// are cut into packets, the configuration and its toggle, the timeline,
// keepalives, acknowledgement waits and closing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "dac/protocols/idn/stream.hpp"
#include "support/fake_audio.hpp"
#include "support/fake_clock.hpp"
#include "support/idn_packets.hpp"

namespace idn_stream_test {

using namespace quorvexia::dac;
using namespace quorvexia::dac::idn;
using namespace std::chrono_literals;
using quorvexia::dac::testing::drain_idn;
using quorvexia::dac::testing::FakeClock;
using quorvexia::dac::testing::IdnPacket;
using quorvexia::dac::testing::UdpPeer;

struct Rig {
  UdpPeer peer;
  FakeClock clock;
  std::unique_ptr<Stream> stream;

  Rig() {
    ServerInfo server;
    server.hostname = "peer";
    server.addresses.push_back(peer.address());
    server.services.push_back(ServiceInfo{"Laser1", ServiceType::from_code(0x80), 1, 0, 0});
    stream = Stream::connect_with_group(server, 1, 0, clock).value();
  }
  std::vector<IdnPacket> sent(std::size_t point_size = 8) { return drain_idn(peer, point_size); }
};

std::vector<PointXyrgbi> points(std::size_t n) {
  std::vector<PointXyrgbi> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = PointXyrgbi{static_cast<std::int16_t>(i), 0, 255, 0, 0, 255};
  return out;
}

std::vector<std::size_t> counts(const std::vector<IdnPacket>& packets) {
  std::vector<std::size_t> out;
  for (const IdnPacket& p : packets) {
    EXPECT_LE(p.bytes.size(), kMaxDatagram);
    out.push_back(p.points);
  }
  return out;
}

TEST(IdnStream, ConnectNeedsAnAddressAndTheService) {
  ServerInfo server;
  EXPECT_EQ(Stream::connect_with_group(server, 1, 0).error().message, "server has no addresses");
  server.addresses.push_back(net::SocketAddress::v4(127, 0, 0, 1, 9));
  EXPECT_EQ(Stream::connect_with_group(server, 1, 0).error().message, "service not found");
}

TEST(IdnStream, FramesAreSpreadOverPacketsOfEqualShare) {
  struct Case {
    std::size_t n;
    bool first;  // the first frame carries the configuration
    std::vector<std::size_t> expected;
  };
  for (const Case& c : {Case{179, false, {179}}, Case{180, false, {90, 90}}, Case{400, true, {133, 133, 134}},
                        Case{177, true, {177}}, Case{178, true, {89, 89}}}) {
    Rig rig;
    if (!c.first) {
      ASSERT_TRUE(rig.stream->write_frame(points(20)));
      rig.sent();
    }
    ASSERT_TRUE(rig.stream->write_frame(points(c.n)));
    const auto packets = rig.sent();
    EXPECT_EQ(counts(packets), c.expected) << c.n;
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets[0].has_config, c.first) << c.n;
    for (std::size_t i = 1; i < packets.size(); ++i) {
      EXPECT_EQ(packets[i].command, 0x40);
      EXPECT_FALSE(packets[i].has_config);
    }
  }
}

TEST(IdnStream, NoDatagramExceedsTheLimitInAnyFormat) {
  Rig rig;
  rig.stream->point_format = PointFormat::Extended;
  ASSERT_TRUE(rig.stream->write_frame(std::vector<PointExtended>(1000)));
  for (const IdnPacket& p : rig.sent(20)) EXPECT_LE(p.bytes.size(), kMaxDatagram);
  rig.stream->point_format = PointFormat::XyrgbHighRes;
  ASSERT_TRUE(rig.stream->write_frame(std::vector<PointXyrgbHighRes>(1000)));
  const auto packets = rig.sent(10);
  ASSERT_FALSE(packets.empty());
  EXPECT_TRUE(packets[0].has_config);  // a new format is announced at once
  for (const IdnPacket& p : packets) EXPECT_LE(p.bytes.size(), kMaxDatagram);
}

TEST(IdnStream, ShortFramesArePaddedWithTheirLastPoint) {
  Rig rig;
  ASSERT_TRUE(rig.stream->write_frame(points(5)));
  const auto packets = rig.sent();
  ASSERT_EQ(packets.size(), 1u);
  ASSERT_EQ(packets[0].points, 20u);
  const auto& b = packets[0].bytes;
  for (std::size_t i = 0; i < 20; ++i) {
    const auto x = static_cast<std::int16_t>(wire::be16(b, packets[0].sample_offset + 8 * i));
    EXPECT_EQ(x, i < 5 ? static_cast<std::int16_t>(i) : 4) << i;
  }
}

TEST(IdnStream, FirstFrameAnnouncesItsConfigurationThirtyMillisecondsBehind) {
  Rig rig;
  rig.clock.advance(1s);
  ASSERT_TRUE(rig.stream->write_frame(points(300)));
  const auto packets = rig.sent();
  ASSERT_EQ(packets.size(), 2u);
  const IdnPacket& first = packets[0];
  EXPECT_EQ(first.command, 0x40);
  EXPECT_TRUE(first.has_config);
  EXPECT_EQ(first.content_id, 0xC001);
  EXPECT_EQ(first.config_flags, 0x31);
  EXPECT_EQ(first.chunk_flags, 0x30);
  EXPECT_EQ(first.timestamp, 1'000'000u - 30'000u);
  EXPECT_EQ(first.bytes[12], 4);  // descriptor words of Xyrgbi
  EXPECT_EQ(first.duration, 150u * 1'000'000 / 30'000);
  EXPECT_EQ(packets[1].timestamp, first.timestamp + first.duration);
  EXPECT_EQ(packets[1].content_id, 0x8001);
}

TEST(IdnStream, TimelineRunsByPointsRestartsAfterAPauseAndFollowsRateChanges) {
  Rig rig;
  ASSERT_TRUE(rig.stream->write_frame(points(300)));  // 10 ms at 30 kpps
  const std::uint32_t start = rig.sent()[0].timestamp;
  rig.clock.advance(10ms);
  ASSERT_TRUE(rig.stream->write_frame(points(300)));
  EXPECT_EQ(rig.sent()[0].timestamp, start + 10'000);

  // A rate change folds the old rate into the base: time continues, durations halve.
  rig.stream->scan_speed = 60000;
  rig.clock.advance(10ms);
  ASSERT_TRUE(rig.stream->write_frame(points(150)));
  auto packets = rig.sent();
  EXPECT_EQ(packets[0].timestamp, start + 20'000);
  EXPECT_EQ(packets[0].duration, 2'500u);

  // Silence longer than max(2 x last chunk, 50 ms): back to the clock.
  rig.clock.advance(1s);
  ASSERT_TRUE(rig.stream->write_frame(points(150)));
  packets = rig.sent();
  const auto now_us =
      std::chrono::duration_cast<std::chrono::microseconds>(rig.clock.now() - rig.stream->created_at());
  EXPECT_EQ(packets[0].timestamp, static_cast<std::uint32_t>(now_us.count()));
}

TEST(IdnStream, LongChunksAndLateTimestampsAreCutToTheirFields) {
  Rig rig;
  rig.stream->scan_speed = 5;
  ASSERT_TRUE(rig.stream->write_frame(points(400)));  // 133 points and more per packet: over 26 s each
  const auto packets = rig.sent();
  ASSERT_FALSE(packets.empty());
  for (const IdnPacket& p : packets) EXPECT_EQ(p.duration, 0xFFFFFFu);

  // More than 2^32 microseconds after the stream began: the low 32 bits.
  rig.stream->scan_speed = 30000;
  rig.clock.advance(4300s);
  ASSERT_TRUE(rig.stream->write_frame(points(30)));
  const auto now_us =
      std::chrono::duration_cast<std::chrono::microseconds>(rig.clock.now() - rig.stream->created_at())
          .count();
  ASSERT_GT(now_us, 0xFFFFFFFFll);
  EXPECT_EQ(rig.sent()[0].timestamp, static_cast<std::uint32_t>(now_us));
}

TEST(IdnStream, KeepalivesDoNotMoveTheTimeline) {
  Rig rig;
  ASSERT_TRUE(rig.stream->write_frame(points(300)));
  rig.sent();
  ASSERT_TRUE(rig.stream->send_keepalive());
  rig.clock.advance(100ms);
  ASSERT_TRUE(rig.stream->send_keepalive());
  const auto packets = rig.sent();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].bytes.size(), 12u);
  EXPECT_EQ(packets[0].content_id, 0x8000);
  EXPECT_EQ(packets[0].timestamp, packets[1].timestamp);
  EXPECT_EQ(packets[1].sequence, packets[0].sequence + 1);
}

TEST(IdnStream, DiscreteFramesGoAsFragments) {
  Rig rig;
  rig.stream->service_mode = ServiceMode::Discrete;
  ASSERT_TRUE(rig.stream->write_frame(points(400)));
  const auto packets = rig.sent();
  ASSERT_EQ(counts(packets), (std::vector<std::size_t>{134, 133, 133}));
  EXPECT_EQ(packets[0].content_id, 0xC003);
  EXPECT_EQ(packets[1].content_id, 0x80C0);
  EXPECT_EQ(packets[2].content_id, 0xC0C0);
  EXPECT_EQ(packets[1].timestamp, packets[0].timestamp + 1);
  EXPECT_EQ(packets[0].duration, 400u * 1'000'000 / 30'000);
  EXPECT_EQ(rig.stream->frames_sent(), 1u);

  ASSERT_TRUE(rig.stream->write_frame(points(100)));
  const auto single = rig.sent();
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].content_id, 0x8002);
}

std::vector<std::uint8_t> ack(std::uint16_t sequence, std::uint8_t result) {
  return {0x47,
          0,
          static_cast<std::uint8_t>(sequence >> 8),
          static_cast<std::uint8_t>(sequence),
          12,
          result,
          0,
          0,
          0,
          0,
          0,
          0xFF,
          0,
          0,
          0,
          0};
}

TEST(IdnStream, AcknowledgementsMatchCommandAndSequence) {
  Rig rig;
  ASSERT_TRUE(rig.stream->write_frame(points(20)));
  const net::SocketAddress client = rig.sent().at(0).from;
  const std::uint16_t seq = rig.stream->next_sequence();

  rig.peer.send_to(ack(seq + 5, 0), client);  // another sequence
  rig.peer.send_to({0x47, 0, 0}, client);     // undersized
  rig.peer.send_to(ack(seq, 0), client);
  auto accepted = rig.stream->recv_acknowledge(10s, seq);
  ASSERT_TRUE(accepted.has_value()) << accepted.error().message();
  EXPECT_EQ(accepted->result_code, 0);

  rig.peer.send_to(ack(seq + 1, 0xEC), client);
  auto refused = rig.stream->recv_acknowledge(10s, seq + 1);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "response error: all sessions are occupied");

  // Nothing that matches: the wait ends with a time-out.
  rig.peer.send_to(ack(seq + 9, 0), client);
  auto none = rig.stream->recv_acknowledge(50ms, seq + 3);
  ASSERT_FALSE(none.has_value());
  EXPECT_TRUE(none.error().is_timeout());

  // Long datagrams are cut to the 64-byte buffer.
  rig.peer.send_to(std::vector<std::uint8_t>(70, 0x11), client);
  EXPECT_EQ(rig.stream->recv_into_buffer(10s).value(), 64u);
}

TEST(IdnStream, BothAcknowledgementFormsAreReadAndAnUnreadableOneCountsAsAnswered) {
  struct Case {
    std::vector<std::uint8_t> payload;  // after the 4-byte header
    std::optional<std::string> error;
  };
  const std::vector<Case> cases = {
      {{0x04, 0x00, 0x00, 0x00}, std::nullopt},                                // the short form
      {{0x0C, 0x00, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0}, std::nullopt},           // the 12-byte structure
      {{0x04, 0xEC, 0x00, 0x00}, "response error: all sessions are occupied"},  // refused, short form
      {{0x0C, 0xEE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "response error: invalid payload in request"},
      {{0x0C, 0x00}, std::nullopt},  // cut short: answered, unreadable
      {{0x0C}, std::nullopt},        // cut shorter still
  };
  Rig rig;
  quorvexia::dac::testing::LogCapture log({"quorvexia_dac::protocols::idn::dac::stream"});
  ASSERT_TRUE(rig.stream->write_frame(points(20)));
  const net::SocketAddress client = rig.sent().at(0).from;
  std::uint16_t seq = rig.stream->next_sequence();
  for (const Case& c : cases) {
    ++seq;
    std::vector<std::uint8_t> reply = {0x47, 0, static_cast<std::uint8_t>(seq >> 8),
                                       static_cast<std::uint8_t>(seq)};
    reply.insert(reply.end(), c.payload.begin(), c.payload.end());
    rig.peer.send_to(reply, client);
    auto got = rig.stream->recv_acknowledge(10s, seq);
    if (c.error) {
      ASSERT_FALSE(got.has_value()) << c.payload.size();
      EXPECT_EQ(got.error().message(), *c.error);
    } else {
      EXPECT_TRUE(got.has_value()) << got.error().message();
    }
  }
  const auto lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.starts_with("IDN stream: unreadable acknowledgement");
                          }),
            1);
}

TEST(IdnStream, EmptyFramesAndAZeroRate) {
  Rig rig;
  EXPECT_TRUE(rig.stream->write_frame(std::vector<PointXyrgbi>{}));
  EXPECT_FALSE(rig.stream->write_frame_with_ack(std::vector<PointXyrgbi>{}, 10ms));
  rig.stream->scan_speed = 0;
  EXPECT_FALSE(rig.stream->write_frame(points(30)));
  EXPECT_TRUE(rig.sent().empty());
}

TEST(IdnStream, ClosingSendsItsPacketsOnce) {
  Rig rig;
  ASSERT_TRUE(rig.stream->close());
  ASSERT_TRUE(rig.stream->close());
  const auto packets = rig.sent();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].bytes.size(), 16u);
  EXPECT_EQ(packets[0].content_id, 0xC000);
  EXPECT_EQ(std::vector<std::uint8_t>(packets[0].bytes.begin() + 12, packets[0].bytes.end()),
            (std::vector<std::uint8_t>{0, 0x02, 1, 0}));
  EXPECT_EQ(packets[1].bytes, (std::vector<std::uint8_t>{0x44, 0, 0, 1}));
  rig.stream.reset();
  EXPECT_TRUE(rig.sent().empty());
}

}  // namespace idn_stream_test
