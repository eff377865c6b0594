#include "dac/protocols/idn/wire.hpp"

#include <algorithm>
#include <array>

#include <algorithm>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "engine/util/utf8.hpp"

namespace quorvexia::dac::idn {

namespace {

using wire::be16;
using wire::put_be16;
using wire::put_be32;

constexpr std::uint16_t kXyrgbiTags[] = {0x4200, 0x4010, 0x4210, 0x4010, 0x527E, 0x5214, 0x51CC, 0x5C10};
constexpr std::uint16_t kHighResTags[] = {0x4200, 0x4010, 0x4210, 0x4010, 0x527E,
                                          0x4010, 0x5214, 0x4010, 0x51CC, 0x4010};
constexpr std::uint16_t kExtendedTags[] = {0x4200, 0x4010, 0x4210, 0x4010, 0x527E, 0x4010, 0x5214,
                                           0x4010, 0x51CC, 0x4010, 0x5C10, 0x4010, 0x51BD, 0x4010,
                                           0x5241, 0x4010, 0x51E8, 0x4010, 0x4201, 0x4010};

net::IoError unexpected_end() {
  return net::IoError::make(net::IoErrorKind::UnexpectedEof, "failed to fill whole buffer");
}

ServiceMapEntry decode_entry(std::span<const std::uint8_t, ServiceMapEntry::kSize> b) {
  ServiceMapEntry e;
  e.service_id = b[0];
  e.service_type = b[1];
  e.flags = b[2];
  e.relay_number = b[3];
  std::copy(b.begin() + 4, b.end(), e.name.begin());
  return e;
}

}  // namespace

void write_bytes(Bytes& out, const PacketHeader& h) {
  out.push_back(h.command);
  out.push_back(h.flags);
  put_be16(out, h.sequence);
}

void write_bytes(Bytes& out, const ChannelMessageHeader& h) {
  put_be16(out, h.total_size);
  put_be16(out, h.content_id);
  put_be32(out, h.timestamp);
}

void write_bytes(Bytes& out, const ChannelConfigHeader& h) {
  out.push_back(h.word_count);
  out.push_back(h.flags);
  out.push_back(h.service_id);
  out.push_back(h.service_mode);
}

net::IoResult<ScanResponse> read_scan_response(std::span<const std::uint8_t>& cursor) {
  if (cursor.size() < ScanResponse::kSize) {
    cursor = {};
    return std::unexpected(unexpected_end());
  }
  ScanResponse r;
  r.struct_size = cursor[0];
  r.protocol_version = cursor[1];
  r.status = cursor[2];
  r.reserved = cursor[3];
  std::copy_n(cursor.begin() + 4, 16, r.unit_id.begin());
  std::copy_n(cursor.begin() + 20, 20, r.host_name.begin());
  cursor = cursor.subspan(ScanResponse::kSize);
  return r;
}

net::IoResult<ServiceMapEntry> read_service_map_entry(std::span<const std::uint8_t>& cursor) {
  if (cursor.size() < ServiceMapEntry::kSize) {
    cursor = {};
    return std::unexpected(unexpected_end());
  }
  const ServiceMapEntry e = decode_entry(cursor.first<ServiceMapEntry::kSize>());
  cursor = cursor.subspan(ServiceMapEntry::kSize);
  return e;
}

std::optional<ScanResponse> scan_response_of(std::span<const std::uint8_t> datagram) {
  if (datagram.size() < 4 + ScanResponse::kSize || datagram[0] != cmd::ScanResponse) return std::nullopt;
  auto cursor = datagram.subspan(4);
  auto r = read_scan_response(cursor);
  if (!r) return std::nullopt;
  return *r;
}

std::string null_terminated_str(std::span<const std::uint8_t> field) {
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  std::string text(field.begin(), end);
  return engine::is_valid_utf8(text) ? text : std::string{};
}

ServiceType ServiceType::from_code(std::uint8_t code) {
  if (code >= 0x80 && code <= 0xBF) return {ServiceTypeKind::LaserProjector, code};
  if (code == 0x04) return {ServiceTypeKind::Uart, code};
  if (code == 0x05) return {ServiceTypeKind::Dmx512, code};
  return {ServiceTypeKind::Unknown, code};
}

std::string ServiceType::debug_string() const {
  switch (kind) {
    case ServiceTypeKind::LaserProjector:
      return "LaserProjector";
    case ServiceTypeKind::Uart:
      return "Uart";
    case ServiceTypeKind::Dmx512:
      return "Dmx512";
    case ServiceTypeKind::Unknown:
      break;
  }
  return fmt::format("Unknown({})", code);
}

ServiceMap parse_service_map(std::span<const std::uint8_t> d) {
  ServiceMap map;
  if (d.size() < 8) return map;
  const std::size_t struct_size = d[4];
  const std::size_t entry_size = d[5];
  const std::size_t relay_count = d[6];
  const std::size_t service_count = d[7];
  std::size_t pos = 8;
  if (struct_size >= 5 && d.size() - 8 >= struct_size - 4) pos += struct_size - 4;

  // Copies one entry into a zero-filled record; none once fewer than
  // entry_size bytes remain.
  auto next = [&]() -> std::optional<ServiceMapEntry> {
    if (d.size() - pos < entry_size) return std::nullopt;
    std::array<std::uint8_t, ServiceMapEntry::kSize> record{};
    std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(pos), std::min(entry_size, ServiceMapEntry::kSize),
                record.begin());
    pos += entry_size;
    return decode_entry(record);
  };
  for (std::size_t i = 0; i < relay_count; ++i) {
    auto e = next();
    if (!e) break;
    map.relays.push_back(RelayInfo{null_terminated_str(e->name), std::nullopt, e->relay_number});
  }
  for (std::size_t i = 0; i < service_count; ++i) {
    auto e = next();
    if (!e) break;
    map.services.push_back(ServiceInfo{null_terminated_str(e->name), ServiceType::from_code(e->service_type),
                                       e->service_id, e->flags, e->relay_number});
  }
  return map;
}

void encode_batch_into(std::span<const PointXyrgbi> points, Bytes& out) {
  out.reserve(out.size() + points.size() * PointXyrgbi::kSize);
  for (const PointXyrgbi& p : points) {
    put_be16(out, static_cast<std::uint16_t>(p.x));
    put_be16(out, static_cast<std::uint16_t>(p.y));
    out.insert(out.end(), {p.r, p.g, p.b, p.i});
  }
}

void encode_batch_into(std::span<const PointXyrgbHighRes> points, Bytes& out) {
  out.reserve(out.size() + points.size() * PointXyrgbHighRes::kSize);
  for (const PointXyrgbHighRes& p : points) {
    put_be16(out, static_cast<std::uint16_t>(p.x));
    put_be16(out, static_cast<std::uint16_t>(p.y));
    put_be16(out, p.r);
    put_be16(out, p.g);
    put_be16(out, p.b);
  }
}

void encode_batch_into(std::span<const PointExtended> points, Bytes& out) {
  out.reserve(out.size() + points.size() * PointExtended::kSize);
  for (const PointExtended& p : points) {
    put_be16(out, static_cast<std::uint16_t>(p.x));
    put_be16(out, static_cast<std::uint16_t>(p.y));
    for (const std::uint16_t v : {p.r, p.g, p.b, p.i, p.u1, p.u2, p.u3, p.u4}) put_be16(out, v);
  }
}

std::span<const std::uint16_t> descriptor_tags(PointFormat format) {
  switch (format) {
    case PointFormat::Xyrgbi:
      return kXyrgbiTags;
    case PointFormat::XyrgbHighRes:
      return kHighResTags;
    case PointFormat::Extended:
      return kExtendedTags;
  }
  return kXyrgbiTags;
}

std::size_t point_size(PointFormat format) {
  switch (format) {
    case PointFormat::Xyrgbi:
      return PointXyrgbi::kSize;
    case PointFormat::XyrgbHighRes:
      return PointXyrgbHighRes::kSize;
    case PointFormat::Extended:
      return PointExtended::kSize;
  }
  return PointXyrgbi::kSize;
}

std::size_t config_bytes(PointFormat format) { return 4 + 2 * descriptor_tags(format).size(); }

std::size_t max_points_per_packet(PointFormat format, bool with_config) {
  return (kMaxSampleBytes - (with_config ? config_bytes(format) : 0)) / point_size(format);
}

std::string_view point_format_name(PointFormat format) {
  switch (format) {
    case PointFormat::Xyrgbi:
      return "Xyrgbi";
    case PointFormat::XyrgbHighRes:
      return "XyrgbHighRes";
    case PointFormat::Extended:
      return "Extended";
  }
  return "Xyrgbi";
}

std::optional<AckInfo> read_ack_info(std::span<const std::uint8_t> d) {
  constexpr std::size_t kShortForm = 4;
  if (d.size() < 4 + kShortForm) return std::nullopt;
  const std::size_t size = d[4];
  if (size < kShortForm) return std::nullopt;
  // Only the fields inside the structure and the datagram count.
  std::array<std::uint8_t, 14> b{};
  std::copy_n(d.begin(), std::min({4 + size, d.size(), b.size()}), b.begin());
  AckInfo a;
  a.struct_size = b[4];
  a.result_code = static_cast<std::int8_t>(b[5]);
  a.input_event_flags = be16(b, 6);
  a.pipeline_event_flags = be16(b, 8);
  a.status_flags = b[10];
  a.byte_11 = b[11];
  a.word_12 = be16(b, 12);
  return a;
}

}  // namespace quorvexia::dac::idn
