// LaserCube network wire format: full-info parsing in both flag layouts,
// pacing profiles, start-up commands and the sample conversion.

#include <gtest/gtest.h>

#include <limits>

#include "dac/backend/backend.hpp"
#include "dac/protocols/lasercube_network/protocol.hpp"
#include "support/lasercube_replies.hpp"

namespace lasercube_protocol_test {

using namespace quorvexia::dac;
using namespace quorvexia::dac::lasercube_network;
using namespace std::chrono_literals;
using quorvexia::dac::testing::FullInfo;

const IpAddress kIp = Ipv4Address{{192, 168, 1, 50}};

LaserCubeNetworkStatus parse(const FullInfo& info) {
  return LaserCubeNetworkStatus::parse(info.bytes(), kIp).value();
}

TEST(LaserCubeProtocol, FullInfoRepliesAreCheckedInOrder) {
  auto bytes = FullInfo{}.bytes();
  bytes.resize(63);
  EXPECT_EQ(LaserCubeNetworkStatus::parse(bytes, kIp).error().message,
            "unexpected full-info response length: 63");
  EXPECT_EQ(LaserCubeNetworkStatus::parse(bytes, kIp).error().kind, net::IoErrorKind::InvalidData);
  bytes = FullInfo{}.bytes();
  bytes.resize(80, 0xEE);  // a longer reply: the tail is ignored
  EXPECT_TRUE(LaserCubeNetworkStatus::parse(bytes, kIp).has_value());
  bytes[0] = 0x8A;
  EXPECT_EQ(LaserCubeNetworkStatus::parse(bytes, kIp).error().message, "unexpected full-info command: 0x8A");
  bytes[0] = 0x05;
  EXPECT_EQ(LaserCubeNetworkStatus::parse(bytes, kIp).error().message, "unexpected full-info command: 0x05");
  bytes[0] = 0x77;
  bytes[1] = 3;
  EXPECT_EQ(LaserCubeNetworkStatus::parse(bytes, kIp).error().message,
            "full-info command status was nonzero: 3");
  bytes[1] = 0;
  bytes[2] = 1;
  EXPECT_EQ(LaserCubeNetworkStatus::parse(bytes, kIp).error().message,
            "unsupported full-info payload version: 1");
}

TEST(LaserCubeProtocol, FlagLayoutsFollowTheFirmware) {
  FullInfo old;
  old.firmware_major = 0;
  old.firmware_minor = 12;
  old.flags = 0x38;
  const auto a = parse(old);
  EXPECT_TRUE(a.interlock_enabled && a.temperature_warning && a.over_temperature);
  EXPECT_EQ(a.packet_errors, 0);
  FullInfo recent;
  recent.firmware_major = 0;
  recent.firmware_minor = 13;
  recent.flags = 0xF1;
  const auto b = parse(recent);
  EXPECT_TRUE(b.output_enabled);
  EXPECT_FALSE(b.interlock_enabled || b.temperature_warning || b.over_temperature);
  EXPECT_EQ(b.packet_errors, 15);
}

TEST(LaserCubeProtocol, FieldsSerialAndModelName) {
  FullInfo info;
  info.serial = {0x0A, 0xBC, 0x00, 0x01, 0xFF, 0x10};
  info.model_name = std::string(26, 'M');
  const auto s = parse(info);
  EXPECT_EQ(s.serial_number, "0ABC0001FF10");
  EXPECT_EQ(s.model_name, std::string(26, 'M'));
  EXPECT_EQ(s.reported_ip, (Ipv4Address{{192, 168, 1, 50}}));
  EXPECT_EQ(s.temperature_c, 35);
  info.model_name.clear();
  EXPECT_EQ(parse(info).model_name, "");
  info.connection_type = 7;
  const auto unknown = parse(info);
  EXPECT_EQ(unknown.connection_type, ConnectionType::unknown(7));
  EXPECT_EQ(unknown.raw_connection_type, 7);
  const auto profile = ConnectionProfile::for_status(unknown);
  EXPECT_EQ(profile.source, ProfileSource::UnknownConservative);
  EXPECT_EQ(profile.connection_type, ConnectionType::unknown(0));
}

TEST(LaserCubeProtocol, ProfilesPerConnectionType) {
  FullInfo wifi;
  wifi.connection_type = 1;
  wifi.buffer_max = 1500;
  auto p = ConnectionProfile::for_status(parse(wifi));
  EXPECT_EQ(p.remote_buffer_cutoff, 1500u);
  EXPECT_EQ(p.max_udp_samples_per_packet, 140u);
  EXPECT_EQ(p.wait_buffer_sleep, 4ms);
  wifi.buffer_max = 6000;
  EXPECT_EQ(ConnectionProfile::for_status(parse(wifi)).remote_buffer_cutoff, 2000u);
  FullInfo wired;
  p = ConnectionProfile::for_status(parse(wired));
  EXPECT_EQ(p.remote_buffer_cutoff, 1800u);
  EXPECT_EQ(p.max_udp_samples_per_packet, 80u);
  EXPECT_EQ(p.wait_buffer_sleep, 6ms);
  EXPECT_EQ(p.buffer_total, 6000u);
}

TEST(LaserCubeProtocol, StartupCommands) {
  FullInfo info;
  struct Case {
    std::uint32_t rate_max;
    std::uint32_t rate;
  };
  for (const Case& c : {Case{0, 30000}, Case{20000, 20000}, Case{40000, 30000}}) {
    info.point_rate_max = c.rate_max;
    const auto commands = startup_commands(parse(info), 1800);
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0], (Bytes{0x80, 0x00}));
    EXPECT_EQ(commands[1], (Bytes{0x78, 0x01}));
    EXPECT_EQ(commands[2], set_point_rate(c.rate));
  }
  info.point_rate_max = 30000;
  EXPECT_EQ(startup_commands(parse(info), 1800).back(), set_buffer_threshold(1800));
  EXPECT_EQ(startup_commands(parse(info), 6000).size(), 3u);  // threshold equal to the buffer
  info.firmware_minor = 23;
  info.model_number = 9;
  EXPECT_EQ(startup_commands(parse(info), 1800).size(), 3u);  // firmware 1.23, model 9: too old
  info.firmware_minor = 24;
  EXPECT_EQ(startup_commands(parse(info), 1800).size(), 4u);
}

TEST(LaserCubeProtocol, SamplesFromLaserPoints) {
  struct Case {
    float x, y;
    std::uint16_t sx, sy;
  };
  for (const Case& c : {Case{0, 0, 2048, 2048}, Case{1, 1, 4095, 0}, Case{-1, -1, 0, 4095},
                        Case{5, -5, 4095, 4095}, Case{std::numeric_limits<float>::quiet_NaN(), 0, 0, 2048}}) {
    const Point p = Point::from_laser_point(LaserPoint{c.x, c.y, 0, 0, 0, 0});
    EXPECT_EQ(p.x, c.sx) << c.x;
    EXPECT_EQ(p.y, c.sy) << c.y;
  }
  EXPECT_EQ(Point::from_laser_point(LaserPoint{0, 0, 65535, 0, 0, 32768}).r, 2048);
  EXPECT_EQ(Point::from_laser_point(LaserPoint{0, 0, 65535, 65535, 65535, 65535}).g, 4095);
  Bytes packet;
  build_point_packet(7, 7, std::vector<Point>{Point{1, 2, 3, 4, 5}}, packet);
  EXPECT_EQ(packet, (Bytes{0xA9, 0, 7, 7, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0}));
}

}  // namespace lasercube_protocol_test
