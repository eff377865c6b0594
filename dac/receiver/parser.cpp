#include "dac/receiver/parser.hpp"

#include <array>

#include <fmt/format.h>

#include "dac/protocols/byte_order.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac::receiver {

namespace {

const engine::log::Logger& parser_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::receiver::parser");
  return l;
}

using wire::be16;
using wire::be32;

constexpr std::uint16_t kX = 0x4200;
constexpr std::uint16_t kY = 0x4210;
constexpr std::uint16_t kPrecision = 0x4010;
constexpr std::array<std::uint16_t, 2> kXyTags = {kX, kY};
constexpr std::array<std::uint16_t, 5> kRgbTags = {kX, kY, 0x527E, 0x5214, 0x51CC};
constexpr std::array<std::uint16_t, 6> kRgbiTags = {kX, kY, 0x527E, 0x5214, 0x51CC, 0x5C10};
constexpr std::array<std::uint16_t, 10> kExtendedTags = {kX,     kY,     0x527E, 0x5214, 0x51CC,
                                                         0x5C10, 0x51BD, 0x5241, 0x51E8, 0x4201};

template <std::size_t N>
bool same(const std::vector<std::uint16_t>& channels, const std::array<std::uint16_t, N>& tags) {
  return channels.size() == N && std::equal(channels.begin(), channels.end(), tags.begin());
}

float axis(std::int16_t v) { return v == -32768 ? -1.0f : static_cast<float>(v) / 32767.0f; }
float level8(std::uint8_t v) { return static_cast<float>(v) / 255.0f; }
float level16(std::uint16_t v) { return static_cast<float>(v) / 65535.0f; }

ReceivedSample decode_sample(std::span<const std::uint8_t> s, SampleFormat format) {
  ReceivedSample out;
  out.x = axis(static_cast<std::int16_t>(be16(s, 0)));
  out.y = axis(static_cast<std::int16_t>(be16(s, 2)));
  switch (format) {
    case SampleFormat::Xy:
      break;
    case SampleFormat::Xyrgb:
      out.r = level8(s[4]);
      out.g = level8(s[5]);
      out.b = level8(s[6]);
      break;
    case SampleFormat::Xyrgbi: {
      const float i = level8(s[7]);
      out.r = level8(s[4]) * i;
      out.g = level8(s[5]) * i;
      out.b = level8(s[6]) * i;
      break;
    }
    case SampleFormat::XyrgbHighRes:
      out.r = level16(be16(s, 4));
      out.g = level16(be16(s, 6));
      out.b = level16(be16(s, 8));
      break;
    case SampleFormat::Extended: {
      const float i = level16(be16(s, 10));
      out.r = level16(be16(s, 4)) * i;
      out.g = level16(be16(s, 6)) * i;
      out.b = level16(be16(s, 8)) * i;
      break;
    }
  }
  return out;
}

std::string tag_list(std::span<const std::uint16_t> tags) {
  std::string out = "[";
  for (std::size_t i = 0; i < tags.size(); ++i) out += fmt::format("{}\"0x{:04X}\"", i ? ", " : "", tags[i]);
  return out + "]";
}

bool accepts(std::uint8_t mode, ChunkTypeKind kind) {
  if (mode == 2) {
    return kind == ChunkTypeKind::Frame || kind == ChunkTypeKind::FrameFirst ||
           kind == ChunkTypeKind::FrameSequel;
  }
  return mode == 1 && kind == ChunkTypeKind::Wave;
}

}  // namespace

ChunkType ChunkType::from_byte(std::uint8_t byte) {
  switch (byte) {
    case 0x00:
      return {ChunkTypeKind::Void, byte};
    case 0x01:
      return {ChunkTypeKind::Wave, byte};
    case 0x02:
      return {ChunkTypeKind::Frame, byte};
    case 0x03:
      return {ChunkTypeKind::FrameFirst, byte};
    case 0xC0:
      return {ChunkTypeKind::FrameSequel, byte};
    default:
      return {ChunkTypeKind::Other, byte};
  }
}

std::string ChunkType::name() const {
  switch (kind) {
    case ChunkTypeKind::Void:
      return "Void";
    case ChunkTypeKind::Wave:
      return "Wave";
    case ChunkTypeKind::Frame:
      return "Frame";
    case ChunkTypeKind::FrameFirst:
      return "FrameFirst";
    case ChunkTypeKind::FrameSequel:
      return "FrameSequel";
    case ChunkTypeKind::Other:
      break;
  }
  return fmt::format("Other({})", byte);
}

std::size_t sample_size(SampleFormat format) {
  switch (format) {
    case SampleFormat::Xy:
      return 4;
    case SampleFormat::Xyrgb:
      return 7;
    case SampleFormat::Xyrgbi:
      return 8;
    case SampleFormat::XyrgbHighRes:
      return 10;
    case SampleFormat::Extended:
      return 20;
  }
  return 8;
}

std::optional<ChunkMetadata> parse_metadata(std::span<const std::uint8_t> d) {
  if (d.size() < 12) {
    parser_logger().warn("Packet too small: {} bytes", d.size());
    return std::nullopt;
  }
  const std::uint16_t size = be16(d, 4);
  if (size < 8 || size > 0xFF00) {
    parser_logger().warn("Channel message size out of spec range: {} bytes", size);
    return std::nullopt;
  }
  if (d.size() < std::size_t{size} + 4) {
    parser_logger().warn("Packet truncated: got {} bytes, channel message declares {} bytes", d.size(), size);
    return std::nullopt;
  }
  const std::uint16_t content_id = be16(d, 6);
  if ((content_id & 0x8000) == 0) {
    parser_logger().warn("Non-channel IDN message received: content_id=0x{:04X}", content_id);
    return std::nullopt;
  }
  ChunkMetadata m;
  m.total_size = size;
  m.timestamp = be32(d, 8);
  m.sequence = be16(d, 2);
  m.content_id = content_id;
  m.chunk_type = ChunkType::from_byte(static_cast<std::uint8_t>(content_id & 0xFF));
  m.channel_id = static_cast<std::uint8_t>((content_id >> 8) & 0x3F);
  m.cclf = (content_id & 0x4000) != 0;
  m.has_config = m.cclf && m.chunk_type.byte < 0xC0;
  m.completes_frame = m.chunk_type.kind == ChunkTypeKind::Frame ||
                      (m.chunk_type.kind == ChunkTypeKind::FrameSequel && m.cclf);
  return m;
}

std::optional<SampleFormat> classify_format(std::span<const std::uint16_t> tags) {
  std::vector<std::uint16_t> channels;
  std::size_t bytes = 0;
  std::size_t i = 0;
  while (i < tags.size()) {
    const std::uint16_t t = tags[i];
    if (t < 0x1000) {
      i += 1 + (t & 0x0F);
      continue;
    }
    if ((t & 0xFF00) == 0x1000) break;
    if ((t & 0xF000) == 0x1000) {
      ++i;
      continue;
    }
    if (t == kPrecision) return std::nullopt;
    const bool wide = i + 1 < tags.size() && tags[i + 1] == kPrecision;
    channels.push_back(t);
    bytes += wide ? 2 : 1;
    i += wide ? 2 : 1;
  }
  if (channels.empty()) return std::nullopt;
  if (same(channels, kXyTags) && bytes == 4) return SampleFormat::Xy;
  if (same(channels, kRgbTags) && bytes == 7) return SampleFormat::Xyrgb;
  if (same(channels, kRgbTags) && bytes == 10) return SampleFormat::XyrgbHighRes;
  if (same(channels, kRgbiTags) && bytes == 8) return SampleFormat::Xyrgbi;
  if (same(channels, kExtendedTags) && bytes == 20) return SampleFormat::Extended;
  return std::nullopt;
}

std::optional<ParsedChunk> parse_frame_data_with_metadata(std::span<const std::uint8_t> d,
                                                          const ChunkMetadata& m,
                                                          const std::optional<ChannelConfig>& cached) {
  const std::size_t end = std::size_t{m.total_size} + 4;
  std::size_t data = 12;
  std::optional<ChannelConfig> in_force = cached;
  std::optional<ChannelConfig> announced;
  bool close = false;

  ParsedChunk out;
  out.metadata = m;

  if (m.has_config) {
    if (m.total_size < 12) return std::nullopt;
    const std::uint8_t words = d[12];
    const std::uint8_t flags = d[13];
    const std::uint8_t mode = d[15];
    const std::size_t tags_end = 16 + 4 * std::size_t{words};
    if (tags_end > end) return std::nullopt;
    std::vector<std::uint16_t> tags;
    tags.reserve(2 * words);
    for (std::size_t at = 16; at < tags_end; at += 2) tags.push_back(be16(d, at));
    data = tags_end;
    const bool route = (flags & 0x01) != 0;
    std::optional<SampleFormat> format;
    if (route && mode != 0) {
      format = classify_format(tags);
      if (!format) {
        parser_logger().warn("Unsupported sample format (descriptors = {}); skipping chunk", tag_list(tags));
      }
    }
    if (route) {
      if (mode == 0 || !format) {
        out.action = RemoveConfig{};
        return out;
      }
      announced = ChannelConfig{*format, static_cast<std::uint8_t>(flags & 0x30), mode};
      in_force = announced;
    }
    close = (flags & 0x02) != 0;
  }

  // What the cache does with this message when it carries no samples.
  const ConfigAction plain_action = close       ? ConfigAction{RemoveConfig{}}
                                    : announced ? ConfigAction{*announced}
                                                : ConfigAction{KeepConfig{}};
  out.action = plain_action;
  if (in_force) out.format = in_force->format;

  const ChunkTypeKind kind = m.chunk_type.kind;
  if (kind == ChunkTypeKind::Void) return out;
  if (!in_force) {
    parser_logger().warn("No channel configuration cached for channel {}; skipping chunk", m.channel_id);
    return std::nullopt;
  }
  if (!accepts(in_force->service_mode, kind)) {
    parser_logger().warn("Service mode 0x{:02X} does not accept {}; skipping chunk", in_force->service_mode,
                         m.chunk_type.name());
    return out;
  }
  if (kind != ChunkTypeKind::FrameSequel) {
    if (end < data + 4) return std::nullopt;
    const std::uint8_t match = d[data] & 0x30;
    if (match != in_force->service_data_match) {
      parser_logger().warn("Service data match mismatch on channel {}: chunk=0x{:02X}, config=0x{:02X}",
                           m.channel_id, match, in_force->service_data_match);
      out.action = RemoveConfig{};
      return out;
    }
    out.duration = be32(d, data) & 0xFFFFFF;
    data += 4;
  }
  const std::size_t size = sample_size(in_force->format);
  const std::size_t bytes = end - data;
  if (kind == ChunkTypeKind::FrameFirst || kind == ChunkTypeKind::FrameSequel) {
    out.fragment = std::pair{data, bytes};
    return out;
  }
  if (bytes % size != 0) {
    parser_logger().warn("Sample data size {} is not a multiple of sample size {}; skipping chunk", bytes,
                         size);
    return std::nullopt;
  }
  std::vector<ReceivedSample> samples;
  samples.reserve(bytes / size);
  for (std::size_t at = data; at < end; at += size)
    samples.push_back(decode_sample(d.subspan(at, size), in_force->format));
  out.samples = std::move(samples);
  return out;
}

std::optional<ParsedChunk> FrameParser::parse_frame_data(const net::SocketAddress& sender,
                                                         std::span<const std::uint8_t> datagram) {
  const auto metadata = parse_metadata(datagram);
  if (!metadata) return std::nullopt;
  const Key key{sender, metadata->channel_id};
  std::optional<ChannelConfig> cached_config;
  if (const auto it = cache_.find(key); it != cache_.end()) cached_config = it->second;
  auto parsed = parse_frame_data_with_metadata(datagram, *metadata, cached_config);
  if (!parsed) return std::nullopt;
  if (parsed->fragment) gather(key, datagram, *parsed);
  if (const auto* set = std::get_if<ChannelConfig>(&parsed->action)) {
    cache_[key] = *set;
  } else if (std::holds_alternative<RemoveConfig>(parsed->action)) {
    cache_.erase(key);
  }
  return parsed;
}

void FrameParser::gather(const Key& key, std::span<const std::uint8_t> datagram, ParsedChunk& parsed) {
  const ChunkMetadata& m = parsed.metadata;
  const auto [at, count] = *parsed.fragment;
  const auto bytes = datagram.subspan(at, count);
  auto pending = frames_.find(key);
  if (m.chunk_type.kind == ChunkTypeKind::FrameFirst) {
    if (pending != frames_.end()) {
      parser_logger().warn("Fragmented frame on channel {} dropped: a new frame began before its last fragment",
                           m.channel_id);
    }
    Gathering& g = frames_[key];
    g.first = m;
    g.duration = parsed.duration;
    g.format = parsed.format.value_or(SampleFormat::Xyrgbi);
    g.next_sequence = static_cast<std::uint16_t>(m.sequence + 1);
    g.bytes.assign(bytes.begin(), bytes.end());
    return;
  }
  if (pending == frames_.end()) {
    parser_logger().warn("Frame fragment on channel {} without its first fragment; skipping", m.channel_id);
    return;
  }
  Gathering& g = pending->second;
  if (m.sequence != g.next_sequence) {
    parser_logger().warn("Fragmented frame on channel {} dropped: expected sequence {}, got {}", m.channel_id,
                         g.next_sequence, m.sequence);
    frames_.erase(pending);
    return;
  }
  if (g.bytes.size() + bytes.size() > kMaxFrameBytes) {
    parser_logger().warn("Fragmented frame on channel {} dropped: more than {} bytes", m.channel_id,
                         kMaxFrameBytes);
    frames_.erase(pending);
    return;
  }
  g.bytes.insert(g.bytes.end(), bytes.begin(), bytes.end());
  g.next_sequence = static_cast<std::uint16_t>(g.next_sequence + 1);
  if (!m.completes_frame) return;

  const Gathering whole = std::move(g);
  frames_.erase(pending);
  const std::size_t size = sample_size(whole.format);
  if (whole.bytes.size() % size != 0) {
    parser_logger().warn("Sample data size {} is not a multiple of sample size {}; skipping frame",
                         whole.bytes.size(), size);
    return;
  }
  std::vector<ReceivedSample> samples;
  samples.reserve(whole.bytes.size() / size);
  for (std::size_t i = 0; i < whole.bytes.size(); i += size)
    samples.push_back(decode_sample(std::span(whole.bytes).subspan(i, size), whole.format));
  parsed.samples = std::move(samples);
  parsed.metadata = whole.first;
  parsed.metadata.completes_frame = true;
  parsed.duration = whole.duration;
  parsed.format = whole.format;
}

std::optional<ChannelConfig> FrameParser::cached(const net::SocketAddress& sender,
                                                 std::uint8_t channel_id) const {
  const auto it = cache_.find(Key{sender, channel_id});
  if (it == cache_.end()) return std::nullopt;
  return it->second;
}

}  // namespace quorvexia::dac::receiver
