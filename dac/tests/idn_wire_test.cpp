// IDN wire format: reply parsing (scan replies, service maps, acks), names,
// service types, channel ids and the packet limits of each point format.

#include <gtest/gtest.h>

#include <vector>

#include "dac/protocols/idn/error.hpp"
#include "dac/protocols/idn/wire.hpp"

namespace idn_wire_test {

using namespace quorvexia::dac;
using namespace quorvexia::dac::idn;

std::vector<std::uint8_t> service_map(std::uint8_t struct_size, std::uint8_t entry_size, std::uint8_t relays,
                                      std::uint8_t services, std::vector<std::uint8_t> body) {
  std::vector<std::uint8_t> d = {0x13, 0, 0, 1, struct_size, entry_size, relays, services};
  d.insert(d.end(), body.begin(), body.end());
  return d;
}

std::vector<std::uint8_t> entry(std::uint8_t id, std::uint8_t type, const char* name) {
  std::vector<std::uint8_t> e = {id, type, 0, 0};
  const std::string n(name);
  e.insert(e.end(), n.begin(), n.end());
  e.resize(24, 0);
  return e;
}

TEST(IdnWire, ScanReplyNeeds44BytesStartingWith0x11) {
  std::vector<std::uint8_t> d(44, 0);
  d[0] = 0x11;
  d[1] = 0xAB;  // flags and sequence are not looked at
  d[5] = 0x21;
  d[8] = 7;
  EXPECT_TRUE(scan_response_of(d).has_value());
  EXPECT_EQ(scan_response_of(d)->protocol_version, 0x21);
  EXPECT_EQ(scan_response_of(d)->unit_id[0], 7);
  d.resize(43);
  EXPECT_FALSE(scan_response_of(d).has_value());
  d.resize(44);
  d[0] = 0x13;
  EXPECT_FALSE(scan_response_of(d).has_value());

  std::vector<std::uint8_t> short_record(39, 0);
  std::span<const std::uint8_t> cursor(short_record);
  auto r = read_scan_response(cursor);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, net::IoErrorKind::UnexpectedEof);
  EXPECT_TRUE(cursor.empty());
}

TEST(IdnWire, NamesAreCutAtTheFirstZeroAndMustBeUtf8) {
  std::vector<std::uint8_t> full(20, 'a');
  EXPECT_EQ(null_terminated_str(full), std::string(20, 'a'));
  std::vector<std::uint8_t> short_name = {'L', 'a', 's', 'e', 'r', 0, 'x'};
  short_name.resize(20, 0);
  EXPECT_EQ(null_terminated_str(short_name), "Laser");
  std::vector<std::uint8_t> invalid = {'a', 0xFF, 'b'};
  invalid.resize(20, 0);
  EXPECT_EQ(null_terminated_str(invalid), "");
}

TEST(IdnWire, ServiceMapsReadWholeEntriesOnly) {
  // Two relays' worth announced, one service, normal 24-byte entries.
  auto normal = service_map(4, 24, 0, 2, {});
  for (auto& e : {entry(1, 0x80, "Laser1"), entry(2, 0x05, "DMX")})
    normal.insert(normal.end(), e.begin(), e.end());
  ServiceMap map = parse_service_map(normal);
  ASSERT_EQ(map.services.size(), 2u);
  EXPECT_EQ(map.services[0].name, "Laser1");
  EXPECT_EQ(map.services[0].service_type.kind, ServiceTypeKind::LaserProjector);
  EXPECT_EQ(map.services[1].service_type.kind, ServiceTypeKind::Dmx512);

  // Entries of 8 bytes: the name bytes read as zeros.
  auto narrow = service_map(4, 8, 0, 1, {3, 0x80, 0, 0, 'a', 'b', 'c', 'd'});
  map = parse_service_map(narrow);
  ASSERT_EQ(map.services.size(), 1u);
  EXPECT_EQ(map.services[0].service_id, 3);
  EXPECT_EQ(map.services[0].name, "abcd");

  // Entry size 0: every announced entry, all zero.
  map = parse_service_map(service_map(4, 0, 2, 3, {}));
  EXPECT_EQ(map.relays.size(), 2u);
  EXPECT_EQ(map.services.size(), 3u);
  EXPECT_EQ(map.services[2].service_id, 0);

  // struct_size 6: two bytes are skipped before the first entry.
  auto skipped = service_map(6, 24, 0, 1, {0xEE, 0xEE});
  const auto e = entry(9, 0x80, "Far");
  skipped.insert(skipped.end(), e.begin(), e.end());
  map = parse_service_map(skipped);
  ASSERT_EQ(map.services.size(), 1u);
  EXPECT_EQ(map.services[0].service_id, 9);

  // More announced than carried: only the complete one.
  auto truncated = service_map(4, 24, 0, 3, entry(1, 0x80, "One"));
  truncated.resize(truncated.size() + 10, 0);
  map = parse_service_map(truncated);
  EXPECT_EQ(map.services.size(), 1u);
}

TEST(IdnWire, ServiceTypesAndChannelIds) {
  EXPECT_EQ(ServiceType::from_code(0x80).kind, ServiceTypeKind::LaserProjector);
  EXPECT_EQ(ServiceType::from_code(0xBF).kind, ServiceTypeKind::LaserProjector);
  EXPECT_EQ(ServiceType::from_code(0xC0), (ServiceType{ServiceTypeKind::Unknown, 0xC0}));
  EXPECT_EQ(ServiceType::from_code(0x00).kind, ServiceTypeKind::Unknown);
  EXPECT_EQ(ServiceType::from_code(0x04).kind, ServiceTypeKind::Uart);
  EXPECT_EQ(channel_id_for(0), 0);
  EXPECT_EQ(channel_id_for(1), 0);
  EXPECT_EQ(channel_id_for(2), 1);
  EXPECT_EQ(channel_id_for(65), 0);
}

TEST(IdnWire, AcknowledgementCodes) {
  struct Case {
    std::int8_t code;
    std::string message;
  };
  for (const Case& c :
       {Case{-21, "not connected to a service"}, Case{-20, "all sessions are occupied"},
        Case{-19, "client group is excluded from streaming"}, Case{-18, "invalid payload in request"},
        Case{-17, "generic processing error"}, Case{-16, "unknown acknowledgment code: -16"},
        Case{-128, "unknown acknowledgment code: -128"}}) {
    EXPECT_EQ(ResponseError::from_ack_code(c.code).message(), c.message) << int(c.code);
  }
  const std::vector<std::uint8_t> ack = {0x47, 0,    0,    5,    12,   0xEF, 0x01,
                                         0x02, 0x03, 0x04, 0x05, 0xFF, 0x12, 0x34};
  const AckInfo info = read_ack_info(ack).value();
  EXPECT_EQ(info.result_code, -17);
  EXPECT_EQ(info.input_event_flags, 0x0102);
  EXPECT_EQ(info.word_12, 0x1234);
  // The short form carries no more than its flags; what follows is not its.
  const AckInfo short_form = read_ack_info(std::vector<std::uint8_t>{0x47, 0, 0, 5, 4, 0, 0xAB, 0xCD, 0x77, 0x77})
                                 .value();
  EXPECT_EQ(short_form.struct_size, 4);
  EXPECT_EQ(short_form.input_event_flags, 0xABCD);
  EXPECT_EQ(short_form.pipeline_event_flags, 0);
  for (const std::vector<std::uint8_t>& unreadable :
       {std::vector<std::uint8_t>{0x47, 0, 0, 5, 12, 0}, std::vector<std::uint8_t>{0x47, 0, 0, 5, 0, 0, 0, 0}}) {
    EXPECT_FALSE(read_ack_info(unreadable).has_value()) << unreadable.size();
  }
  EXPECT_EQ(CommunicationError{ResponseError{ResponseError::Kind::Timeout}}.message(),
            "response error: timeout waiting for response");
}

TEST(IdnWire, PacketLimitsPerPointFormat) {
  struct Case {
    PointFormat format;
    std::size_t config, without, with;
  };
  for (const Case& c :
       {Case{PointFormat::Xyrgbi, 20, 179, 177}, Case{PointFormat::XyrgbHighRes, 24, 143, 141},
        Case{PointFormat::Extended, 44, 71, 69}}) {
    EXPECT_EQ(config_bytes(c.format), c.config);
    EXPECT_EQ(max_points_per_packet(c.format, false), c.without);
    EXPECT_EQ(max_points_per_packet(c.format, true), c.with);
    EXPECT_LE(4 + 8 + c.config + 4 + c.with * point_size(c.format), kMaxDatagram);
  }
  std::vector<std::uint8_t> out;
  encode_batch_into(std::vector<PointXyrgbi>{{-2, 3, 4, 5, 6, 7}}, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0xFF, 0xFE, 0x00, 0x03, 4, 5, 6, 7}));
}

}  // namespace idn_wire_test
