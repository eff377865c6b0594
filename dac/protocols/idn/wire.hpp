// The IDN wire format as this program speaks it: IDN-Hello packet headers
// and command codes, scan and service-map replies, IDN-Stream channel
// messages with their configuration and sample chunk headers, the three
// point formats with their descriptor tags, acknowledgements, and the
// records built from server replies (ServerInfo, ServiceInfo, RelayInfo).
// Every multi-byte field is big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dac/net/io_error.hpp"
#include "dac/net/socket_address.hpp"
#include "dac/protocols/byte_order.hpp"

namespace quorvexia::dac::idn {

using wire::Bytes;

inline constexpr std::uint16_t kIdnPort = 7255;

namespace cmd {
inline constexpr std::uint8_t PingRequest = 0x08;
inline constexpr std::uint8_t PingResponse = 0x09;
inline constexpr std::uint8_t ScanRequest = 0x10;
inline constexpr std::uint8_t ScanResponse = 0x11;
inline constexpr std::uint8_t ServiceMapRequest = 0x12;
inline constexpr std::uint8_t ServiceMapResponse = 0x13;
inline constexpr std::uint8_t ServiceParamsRequest = 0x20;
inline constexpr std::uint8_t ServiceParamsResponse = 0x21;
inline constexpr std::uint8_t UnitParamsRequest = 0x22;
inline constexpr std::uint8_t UnitParamsResponse = 0x23;
inline constexpr std::uint8_t ChannelMessage = 0x40;
inline constexpr std::uint8_t ChannelMessageAckRequest = 0x41;
inline constexpr std::uint8_t Close = 0x44;
inline constexpr std::uint8_t CloseAckRequest = 0x45;
inline constexpr std::uint8_t Acknowledge = 0x47;
}  // namespace cmd

// Chunk types of a channel message's content id.
namespace chunk {
inline constexpr std::uint8_t Void = 0x00;
inline constexpr std::uint8_t Wave = 0x01;
inline constexpr std::uint8_t Frame = 0x02;
inline constexpr std::uint8_t FrameFirst = 0x03;
inline constexpr std::uint8_t FrameSequel = 0xC0;
}  // namespace chunk

inline constexpr std::uint16_t kContentIdChannelMessage = 0x8000;
inline constexpr std::uint16_t kContentIdCclf = 0x4000;

// No datagram the client sends is longer; the samples of one packet take at
// most 1438 bytes less its channel configuration.
inline constexpr std::size_t kMaxDatagram = 1454;
inline constexpr std::size_t kMaxSampleBytes = 1438;

struct PacketHeader {
  std::uint8_t command = 0;
  std::uint8_t flags = 0;  // the client group in bits 0-3
  std::uint16_t sequence = 0;
};

struct ChannelMessageHeader {
  std::uint16_t total_size = 0;  // this header and everything after it
  std::uint16_t content_id = 0;
  std::uint32_t timestamp = 0;  // microseconds on the stream's timeline
};

struct ChannelConfigHeader {
  std::uint8_t word_count = 0;
  std::uint8_t flags = 0;
  std::uint8_t service_id = 0;
  std::uint8_t service_mode = 0;
};

void write_bytes(Bytes& out, const PacketHeader& h);
void write_bytes(Bytes& out, const ChannelMessageHeader& h);
void write_bytes(Bytes& out, const ChannelConfigHeader& h);

// The scan reply after its packet header (40 bytes).
struct ScanResponse {
  static constexpr std::size_t kSize = 40;
  std::uint8_t struct_size = 0;
  std::uint8_t protocol_version = 0;  // major in the high nibble
  std::uint8_t status = 0;
  std::uint8_t reserved = 0;
  std::array<std::uint8_t, 16> unit_id{};
  std::array<std::uint8_t, 20> host_name{};
};

struct ServiceMapEntry {
  static constexpr std::size_t kSize = 24;
  std::uint8_t service_id = 0;
  std::uint8_t service_type = 0;
  std::uint8_t flags = 0;
  std::uint8_t relay_number = 0;
  std::array<std::uint8_t, 20> name{};
};

// Read exactly the record's size from the cursor and advance it; with fewer
// bytes left, an unexpected-end-of-data error and an emptied cursor.
net::IoResult<ScanResponse> read_scan_response(std::span<const std::uint8_t>& cursor);
net::IoResult<ServiceMapEntry> read_service_map_entry(std::span<const std::uint8_t>& cursor);

// A datagram is a scan reply when it has at least 44 bytes and starts with
// 0x11; its flags and sequence are not looked at.
std::optional<ScanResponse> scan_response_of(std::span<const std::uint8_t> datagram);

// The bytes before the first zero (all of them without one) as UTF-8; the
// empty text when they are not valid UTF-8.
std::string null_terminated_str(std::span<const std::uint8_t> field);

enum class ServiceTypeKind : std::uint8_t { LaserProjector, Uart, Dmx512, Unknown };

struct ServiceType {
  ServiceTypeKind kind = ServiceTypeKind::Unknown;
  std::uint8_t code = 0;  // the raw code, kept beside the decoded kind

  // 0x80-0xBF laser projector, 0x04 UART, 0x05 DMX512, anything else unknown.
  static ServiceType from_code(std::uint8_t code);
  std::string debug_string() const;  // LaserProjector, Unknown(192), ...
  friend bool operator==(const ServiceType&, const ServiceType&) = default;
};

struct ServiceInfo {
  std::string name;
  ServiceType service_type;
  std::uint8_t service_id = 0;
  std::uint8_t flags = 0;
  std::uint8_t relay_number = 0;
  friend bool operator==(const ServiceInfo&, const ServiceInfo&) = default;
};

struct RelayInfo {
  std::string name;
  std::optional<net::SocketAddress> address;  // never known from a service map
  std::uint8_t relay_number = 0;
  friend bool operator==(const RelayInfo&, const RelayInfo&) = default;
};

struct ServerInfo {
  std::string hostname;
  std::vector<net::SocketAddress> addresses;  // in the order first heard, without duplicates
  std::vector<RelayInfo> relays;
  std::vector<ServiceInfo> services;
  std::array<std::uint8_t, 16> unit_id{};
  std::pair<std::uint8_t, std::uint8_t> protocol_version{};  // major, minor
  std::uint8_t status = 0;
  friend bool operator==(const ServerInfo&, const ServerInfo&) = default;
};

struct ServiceMap {
  std::vector<RelayInfo> relays;
  std::vector<ServiceInfo> services;
};

// Decodes a service-map reply (a datagram of at least 8 bytes): only whole
// entries; shorter entries read as if padded with zeros, longer ones lose
// their tail.
ServiceMap parse_service_map(std::span<const std::uint8_t> datagram);

// Channel id of a service: service id - 1 (0 for 0), kept to 6 bits.
inline std::uint8_t channel_id_for(std::uint8_t service_id) {
  return static_cast<std::uint8_t>((service_id == 0 ? 0 : service_id - 1) & 0x3F);
}

// Point formats, their records and descriptor tags.
enum class PointFormat : std::uint8_t { Xyrgbi = 0, XyrgbHighRes = 1, Extended = 2 };

struct PointXyrgbi {
  static constexpr std::size_t kSize = 8;
  std::int16_t x = 0, y = 0;
  std::uint8_t r = 0, g = 0, b = 0, i = 0;
  friend bool operator==(const PointXyrgbi&, const PointXyrgbi&) = default;
};

struct PointXyrgbHighRes {
  static constexpr std::size_t kSize = 10;
  std::int16_t x = 0, y = 0;
  std::uint16_t r = 0, g = 0, b = 0;
  friend bool operator==(const PointXyrgbHighRes&, const PointXyrgbHighRes&) = default;
};

struct PointExtended {
  static constexpr std::size_t kSize = 20;
  std::int16_t x = 0, y = 0;
  std::uint16_t r = 0, g = 0, b = 0, i = 0, u1 = 0, u2 = 0, u3 = 0, u4 = 0;
  friend bool operator==(const PointExtended&, const PointExtended&) = default;
};

// Appends the points' fields in wire order.
void encode_batch_into(std::span<const PointXyrgbi> points, Bytes& out);
void encode_batch_into(std::span<const PointXyrgbHighRes> points, Bytes& out);
void encode_batch_into(std::span<const PointExtended> points, Bytes& out);

std::span<const std::uint16_t> descriptor_tags(PointFormat format);
std::size_t point_size(PointFormat format);
// The channel configuration with its descriptors: 20, 24 or 44 bytes.
std::size_t config_bytes(PointFormat format);
// Most points of one packet, with or without the format's configuration.
std::size_t max_points_per_packet(PointFormat format, bool with_config);
std::string_view point_format_name(PointFormat format);

// What an acknowledgement (0x47) of at least 14 bytes carries.
struct AckInfo {
  std::uint8_t struct_size = 0;
  std::int8_t result_code = 0;  // 0 or more: accepted
  std::uint16_t input_event_flags = 0;
  std::uint16_t pipeline_event_flags = 0;
  std::uint8_t status_flags = 0;
  std::uint8_t byte_11 = 0;
  std::uint16_t word_12 = 0;
};

// The acknowledgement of a whole datagram: its structure, of the size its
// first byte gives, in the short form (4 bytes: size, result, input event
// flags) or the longer one (12 bytes); fields the structure or the datagram
// does not carry read as 0. None when not even the short form is there.
std::optional<AckInfo> read_ack_info(std::span<const std::uint8_t> datagram);

}  // namespace quorvexia::dac::idn
