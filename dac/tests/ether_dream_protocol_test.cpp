// Ether Dream wire format: status decoding, point and command encoding,
// broadcasts and the discovered devices made of them.

#include <gtest/gtest.h>

#include <limits>

#include "dac/protocols/ether_dream/backend.hpp"
#include "dac/protocols/ether_dream/discovery.hpp"
#include "support/udp_peer.hpp"

namespace ether_dream_protocol_test {

using namespace quorvexia::dac;
using namespace quorvexia::dac::ether_dream;
using quorvexia::dac::testing::UdpPeer;

TEST(EtherDreamProtocol, StatusDecodingNarrowsFlagsAndChecksStates) {
  DacStatus raw;
  raw.playback_flags = 0x5F31;
  raw.light_engine_flags = 0xFFFF;
  raw.source = 1;
  raw.source_flags = 1;
  const DeviceStatus s = decode_status(raw).value();
  EXPECT_EQ(s.playback_flags, playback_flag::ShutterOpen);
  EXPECT_EQ(s.light_engine_flags, 0x3F);
  EXPECT_TRUE(s.ilda_flag);

  raw.light_engine_state = 4;
  raw.playback_state = 9;
  EXPECT_EQ(protocol_error_text(decode_status(raw).error()), "unknown light engine state");
  raw.light_engine_state = 0;
  EXPECT_EQ(decode_status(raw).error(), ProtocolError::UnknownPlaybackState);
  raw.playback_state = 0;
  raw.source = 3;
  EXPECT_EQ(decode_status(raw).error(), ProtocolError::UnknownDataSource);

  Bytes bytes;
  raw.source = 0;
  raw.point_rate = 30000;
  raw.write(bytes);
  ASSERT_EQ(bytes.size(), DacStatus::kSize);
  EXPECT_EQ(DacStatus::read(std::span<const std::uint8_t, 20>(bytes.data(), 20)), raw);
}

TEST(EtherDreamProtocol, PointsAreNegatedOnBothAxes) {
  const auto nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(WirePoint::from_laser_point(LaserPoint{1.5f, -1.5f, 1, 2, 3, 4}),
            (WirePoint{0, -32767, 32767, 1, 2, 3, 4, 0, 0}));
  EXPECT_EQ(WirePoint::from_laser_point(LaserPoint{}).x, 0);
  EXPECT_EQ(WirePoint::from_laser_point(LaserPoint{nan, 0.5f, 0, 0, 0, 0}).x, 0);
  EXPECT_EQ(WirePoint::from_laser_point(LaserPoint{nan, 0.5f, 0, 0, 0, 0}).y, -16384);
}

TEST(EtherDreamProtocol, CommandsCarryTheirPayloads) {
  Bytes out;
  encode_command(QueuedCommand{CommandKind::Begin, 30000, 0}, {}, out);
  EXPECT_EQ(out, (Bytes{'b', 0, 0, 0x30, 0x75, 0, 0}));
  out.clear();
  const std::vector<WirePoint> points = {WirePoint{0, 1, -1, 2, 3, 4, 5, 0, 0}};
  encode_command(QueuedCommand{CommandKind::Data, 0, 0, 0, 1}, points, out);
  EXPECT_EQ(out, (Bytes{'d', 1, 0, 0, 0, 1, 0, 0xFF, 0xFF, 2, 0, 3, 0, 4, 0, 5, 0, 0, 0, 0, 0}));
}

TEST(EtherDreamProtocol, BroadcastsBecomeDevices) {
  BroadcastInfo b;
  b.mac_address = {0x00, 0x11, 0x22, 0xaa, 0xbb, 0xcc};
  const DiscoveredDevice d = device_of(b, Ipv4Address{{192, 0, 2, 9}});
  EXPECT_EQ(d.info.stable_id, "etherdream:00:11:22:aa:bb:cc");
  EXPECT_EQ(d.info.name, "192.0.2.9");
  EXPECT_EQ(d.info.mac_address, b.mac_address);
  EXPECT_EQ(d.caps, (DacCapabilities{1799, 1, 100000, OutputModel::NetworkFifo}));

  EtherDreamDiscoverer discoverer;
  EXPECT_EQ(
      discoverer.connect(std::make_unique<ConnectData>()).error().message(),
      "invalid configuration: internal: connect data for EtherDream routed to wrong discoverer (registry "
      "invariant violation)");
  // A disconnected driver found with a 3899-point ring aims at 80 % of it.
  b.buffer_capacity = 3899;
  EXPECT_EQ(EtherDreamBackend(b, net::SocketAddress{}).target_buffer_ceiling(), 3119u);
  EXPECT_EQ(EtherDreamBackend(std::nullopt, net::SocketAddress{}).target_buffer_ceiling(), 1439u);
}

TEST(EtherDreamProtocol, ShortBroadcastsAreReceiveErrors) {
  auto listener = RecvDacBroadcasts::open(0).value();
  ASSERT_TRUE(listener.socket().set_read_timeout(std::chrono::seconds(10)));
  const auto port = listener.socket().local_address().value().port;
  UdpPeer sender;
  sender.send_to(std::vector<std::uint8_t>(20, 0), net::SocketAddress::v4(127, 0, 0, 1, port));
  EXPECT_EQ(listener.next_broadcast().error().message, "received 20 bytes, expected at least 36");
  Bytes full;
  BroadcastInfo b;
  b.buffer_capacity = 4095;
  b.write(full);
  sender.send_to(full, net::SocketAddress::v4(127, 0, 0, 1, port));
  const auto got = listener.next_broadcast().value();
  EXPECT_EQ(got.first.buffer_capacity, 4095);
  EXPECT_EQ(got.second.ip, sender.address().ip);
}

TEST(EtherDreamProtocol, RatesAndTheLevelThatStartsPlayback) {
  EXPECT_EQ(effective_rate(0, 100000), 6250u);
  EXPECT_EQ(effective_rate(200000, 100000), 100000u);
  EXPECT_EQ(effective_rate(0, 15), 1u);
  EXPECT_EQ(min_begin_fill(1799, 30000), 300u);
  EXPECT_EQ(min_begin_fill(1799, 1000), 16u);
  EXPECT_EQ(min_begin_fill(1799, effective_rate(200000, 100000)), 899u);
  EXPECT_EQ(min_begin_fill(10, 30000), 5u);
}

TEST(EtherDreamProtocol, TheRateEstimateDrainsWhilePlaying) {
  DacRateEstimator e;
  const Instant t0{std::chrono::seconds(100)};
  EXPECT_EQ(e.estimated_fullness(t0, 30000), 0u);
  e.status_time = t0;
  e.fullness = 1000;
  EXPECT_EQ(e.estimated_fullness(t0 + std::chrono::seconds(1), 30000), 1000u);
  e.playing = true;  // prepared: drains at the caller's rate
  EXPECT_EQ(e.estimated_fullness(t0 + std::chrono::milliseconds(10), 30000), 700u);
  e.rate = 10000;
  EXPECT_EQ(e.estimated_fullness(t0 + std::chrono::milliseconds(10), 30000), 900u);
  EXPECT_EQ(e.estimated_fullness(t0 - std::chrono::seconds(1), 30000), 1000u);
  EXPECT_EQ(e.estimated_fullness(t0 + std::chrono::seconds(5), 30000), 0u);
}

}  // namespace ether_dream_protocol_test
