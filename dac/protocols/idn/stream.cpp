#include "dac/protocols/idn/stream.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "engine/util/log.hpp"

namespace quorvexia::dac::idn {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& stream_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::idn::dac::stream");
  return l;
}

constexpr Duration kConfigInterval = 200ms;
constexpr std::uint64_t kMinGapUs = 50'000;
constexpr std::uint64_t kStartBehindUs = 30'000;
constexpr std::uint32_t kMaxDuration = 0xFFFFFF;

std::uint64_t micros(Duration d) {
  return static_cast<std::uint64_t>(
      std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count(), 0));
}

template <class P>
std::vector<P>& spare_for(std::vector<PointXyrgbi>& a, std::vector<PointXyrgbHighRes>& b,
                          std::vector<PointExtended>& c) {
  if constexpr (std::is_same_v<P, PointXyrgbi>) {
    return a;
  } else if constexpr (std::is_same_v<P, PointXyrgbHighRes>) {
    return b;
  } else {
    return c;
  }
}

std::string hex_bytes(std::span<const std::uint8_t> bytes) {
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ", ";
    out += fmt::format("{:02x}", bytes[i]);
  }
  return out + "]";
}

std::string optional_duration(std::optional<Duration> d) {
  return d ? "Some(" + duration_text(*d) + ")" : "None";
}

}  // namespace

std::size_t chunk_size(const PointChunk& chunk) {
  return std::visit([](const auto& v) { return v.size(); }, chunk);
}

Stream::Stream(ServerInfo server, ServiceInfo service, net::SocketAddress address, net::UdpSocket socket,
               std::uint8_t group, const Clock& clock)
    : server_(std::move(server)),
      service_(std::move(service)),
      server_address_(address),
      socket_(std::move(socket)),
      clock_(&clock),
      created_at_(clock.now()),
      client_group_(static_cast<std::uint8_t>(group & 0x0F)) {
  packet_buffer_.reserve(2 * kMaxDatagram);
}

net::IoResult<std::unique_ptr<Stream>> Stream::connect_with_group(const ServerInfo& server,
                                                                  std::uint8_t service_id, std::uint8_t group,
                                                                  const Clock& clock) {
  if (server.addresses.empty()) {
    return std::unexpected(net::IoError::make(net::IoErrorKind::NotFound, "server has no addresses"));
  }
  const net::SocketAddress& address = server.addresses.front();
  stream_logger().debug("IDN stream: connecting to {} (service_id={}, group={}, address={})", server.hostname,
                        service_id, group, address.to_string());
  const auto service = std::find_if(server.services.begin(), server.services.end(),
                                    [&](const ServiceInfo& s) { return s.service_id == service_id; });
  if (service == server.services.end()) {
    return std::unexpected(net::IoError::make(net::IoErrorKind::NotFound, "service not found"));
  }
  stream_logger().debug("IDN stream: found service '{}' type={} flags=0x{:02x}", service->name,
                        service->service_type.debug_string(), service->flags);

  const net::SocketAddress any =
      address.is_v4() ? net::SocketAddress{} : net::SocketAddress{Ipv6Address{}, 0};
  auto socket = net::UdpSocket::bind(any);
  if (!socket) return std::unexpected(std::move(socket.error()));
  const auto local = socket->local_address();
  if (auto connected = socket->connect(address); !connected)
    return std::unexpected(std::move(connected.error()));
  stream_logger().debug("IDN stream: UDP socket bound to {}, connected to {}",
                        local ? "Some(" + local->to_string() + ")" : std::string("None"),
                        address.to_string());
  return std::unique_ptr<Stream>(new Stream(server, *service, address, std::move(*socket), group, clock));
}

Stream::~Stream() {
  stream_logger().debug("IDN stream: dropping (frames sent: {}, timestamp: {})", frames_sent_,
                        current_timestamp_us());
  (void)close();
}

std::uint64_t Stream::timestamp_at(std::uint64_t points) const {
  return timeline_base_us_ + points * 1'000'000 / std::max<std::uint32_t>(timeline_rate_, 1);
}

std::uint32_t Stream::chunk_duration(std::uint64_t from_points, std::uint64_t count) const {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(timestamp_at(from_points + count) - timestamp_at(from_points), kMaxDuration));
}

bool Stream::config_due(Instant now) const {
  return !configured_format_ || *configured_format_ != point_format || !last_config_at_ ||
         frames_sent_ == 0 || now - *last_config_at_ >= kConfigInterval;
}

void Stream::write_config(std::uint8_t service_id, Instant now) {
  const auto tags = descriptor_tags(point_format);
  const ChannelConfigHeader header{static_cast<std::uint8_t>(tags.size() / 2),
                                   static_cast<std::uint8_t>(0x21 | (config_toggle_ & 1) << 4), service_id,
                                   static_cast<std::uint8_t>(service_mode)};
  if (stream_logger().enabled(engine::log::Level::Trace)) {
    std::string list = "[";
    for (std::size_t i = 0; i < tags.size(); ++i)
      list += fmt::format("{}\"0x{:04x}\"", i ? ", " : "", tags[i]);
    list += "]";
    stream_logger().trace(
        "IDN stream: write_config - service_id={}, word_count={}, flags=0x{:02x}, service_mode=0x{:02x}, "
        "format={}, descriptors={}",
        service_id, header.word_count, header.flags, header.service_mode, point_format_name(point_format),
        list);
  }
  write_bytes(packet_buffer_, header);
  for (const std::uint16_t tag : tags) wire::put_be16(packet_buffer_, tag);
  last_config_at_ = now;
  configured_format_ = point_format;
}

template <class P>
CommResult<std::span<const P>> Stream::prepare_points(std::span<const P> points, std::vector<P>& spare) {
  if (points.size() < kMinFramePoints && !points.empty()) {
    stream_logger().trace("IDN stream: padding {} points to minimum {}", points.size(), kMinFramePoints);
    spare.assign(points.begin(), points.end());
    spare.resize(kMinFramePoints, points.back());
    points = spare;
  }
  if (scan_speed == 0) {
    stream_logger().warn("IDN stream: scan_speed is 0, cannot send frame");
    return comm_fail(ProtocolError{ProtocolError::Kind::InvalidScanSpeed});
  }
  if (!configured_format_ || *configured_format_ != point_format) ++config_toggle_;
  const std::uint64_t now_us = micros(clock_->now() - created_at_);
  if (frames_sent_ > 0) {
    if (last_data_at_) {
      const std::uint64_t gap_us = micros(clock_->now() - *last_data_at_);
      const std::uint64_t limit =
          last_chunk_duration_us_ > kMinGapUs ? 2 * last_chunk_duration_us_ : kMinGapUs;
      if (gap_us > limit) {
        timeline_base_us_ = now_us;
        timeline_points_ = 0;
        timeline_rate_ = scan_speed;
      }
    }
    if (timeline_rate_ != scan_speed) {
      timeline_base_us_ += timeline_points_ * 1'000'000 / std::max<std::uint32_t>(timeline_rate_, 1);
      timeline_points_ = 0;
      timeline_rate_ = scan_speed;
    }
  } else {
    timeline_base_us_ = now_us >= kStartBehindUs ? now_us - kStartBehindUs : 0;
    timeline_points_ = 0;
    timeline_rate_ = scan_speed;
  }
  return points;
}

void Stream::start_packet(std::uint8_t command) {
  packet_buffer_.clear();
  write_bytes(packet_buffer_, PacketHeader{command, client_group_, sequence_});
  ++sequence_;
}

void Stream::append_chunk_header(std::uint32_t duration) {
  wire::put_be32(packet_buffer_, 0x20000000u | std::uint32_t{config_toggle_ & 1u} << 28 | duration);
}

CommResult<> Stream::send_packet() {
  if (auto sent = socket_.send(packet_buffer_); !sent) return comm_fail(std::move(sent.error()));
  return {};
}

template <class P>
CommResult<std::pair<std::uint16_t, std::size_t>> Stream::build_and_send_first_packet(
    std::span<const P> points, std::uint8_t command) {
  const Instant now = clock_->now();
  const bool with_config = config_due(now);
  const std::size_t config = with_config ? config_bytes(point_format) : 0;
  const std::size_t max = (kMaxSampleBytes - config) / P::kSize;
  const std::size_t packets = (points.size() + max - 1) / max;
  const std::size_t k = points.size() / std::max<std::size_t>(packets, 1);
  const std::uint64_t ts = timestamp_at(timeline_points_);
  const std::uint32_t d = chunk_duration(timeline_points_, k);

  const std::uint16_t sequence = sequence_;
  start_packet(command);
  const std::uint16_t content_id = static_cast<std::uint16_t>(
      kContentIdChannelMessage | (with_config ? kContentIdCclf : 0) | channel_id() << 8 | chunk::Wave);
  write_bytes(packet_buffer_, ChannelMessageHeader{static_cast<std::uint16_t>(8 + config + 4 + k * P::kSize),
                                                   content_id, static_cast<std::uint32_t>(ts)});
  if (with_config) write_config(service_.service_id, now);
  append_chunk_header(d);
  encode_batch_into(points.first(k), packet_buffer_);
  if (auto sent = send_packet(); !sent) return std::unexpected(std::move(sent.error()));
  last_packet_at_ = now;
  last_data_at_ = now;
  timeline_points_ += k;
  last_chunk_duration_us_ = d;
  ++frames_sent_;
  return std::pair{sequence, k};
}

template <class P>
CommResult<> Stream::write_frame_continuation(std::span<const P> points) {
  const std::size_t max = kMaxSampleBytes / P::kSize;
  while (!points.empty()) {
    const std::size_t packets = (points.size() + max - 1) / max;
    const std::size_t k = points.size() / packets;
    const std::uint64_t ts = timestamp_at(timeline_points_);
    const std::uint32_t d = chunk_duration(timeline_points_, k);
    stream_logger().trace(
        "IDN stream: continuation - {} points remaining, sending {}, duration={}us, timestamp={}",
        points.size(), k, d, ts);
    const std::uint16_t sequence = sequence_;
    start_packet(cmd::ChannelMessage);
    write_bytes(packet_buffer_,
                ChannelMessageHeader{
                    static_cast<std::uint16_t>(8 + 4 + k * P::kSize),
                    static_cast<std::uint16_t>(kContentIdChannelMessage | channel_id() << 8 | chunk::Wave),
                    static_cast<std::uint32_t>(ts)});
    append_chunk_header(d);
    encode_batch_into(points.first(k), packet_buffer_);
    const Instant now = clock_->now();
    if (auto sent = send_packet(); !sent) return sent;
    last_packet_at_ = now;
    last_data_at_ = now;
    stream_logger().trace("IDN stream: continuation sent - seq={}, {} bytes, {} points", sequence,
                          packet_buffer_.size(), k);
    timeline_points_ += k;
    last_chunk_duration_us_ = d;
    points = points.subspan(k);
  }
  return {};
}

template <class P>
CommResult<std::uint16_t> Stream::write_frame_fragmented(std::span<const P> points, std::uint8_t command) {
  const Instant now = clock_->now();
  const bool with_config = config_due(now);
  const std::size_t config = with_config ? config_bytes(point_format) : 0;
  const std::size_t g = (kMaxSampleBytes - config) / P::kSize;
  const std::size_t n = points.size();
  const std::uint64_t ts = timestamp_at(timeline_points_);
  const std::uint32_t frame_duration = chunk_duration(timeline_points_, n);
  const std::size_t fragments = std::max<std::size_t>((n + g - 1) / g, 1);
  const std::uint8_t c = channel_id();
  std::uint16_t first_sequence = sequence_;
  std::size_t at = 0;
  for (std::size_t j = 0; j < fragments; ++j) {
    const std::size_t k = n / fragments + (j < n % fragments ? 1 : 0);
    if (j == 0) first_sequence = sequence_;
    start_packet(j == 0 ? command : cmd::ChannelMessage);
    std::uint16_t content_id = static_cast<std::uint16_t>(kContentIdChannelMessage | c << 8);
    if (fragments == 1) {
      content_id |= (with_config ? kContentIdCclf : 0) | chunk::Frame;
    } else if (j == 0) {
      content_id |= (with_config ? kContentIdCclf : 0) | chunk::FrameFirst;
    } else {
      content_id |= (j == fragments - 1 ? kContentIdCclf : 0) | chunk::FrameSequel;
    }
    const std::size_t total = 8 + (j == 0 ? config + 4 : 0) + k * P::kSize;
    write_bytes(packet_buffer_, ChannelMessageHeader{static_cast<std::uint16_t>(total), content_id,
                                                     static_cast<std::uint32_t>(ts + j)});
    if (j == 0) {
      if (with_config) write_config(service_.service_id, now);
      append_chunk_header(frame_duration);
    }
    encode_batch_into(points.subspan(at, k), packet_buffer_);
    at += k;
    if (auto sent = send_packet(); !sent) return std::unexpected(std::move(sent.error()));
  }
  timeline_points_ += n;
  last_chunk_duration_us_ = frame_duration;
  last_packet_at_ = now;
  last_data_at_ = now;
  ++frames_sent_;
  return first_sequence;
}

template <class P>
bool Stream::write_any_frame(std::span<const P> input, std::optional<Duration> ack_timeout) {
  auto prepared = prepare_points(input, spare_for<P>(spare_xyrgbi_, spare_high_res_, spare_extended_));
  if (!prepared) return false;
  const std::span<const P> points = *prepared;
  const std::uint8_t command = ack_timeout ? cmd::ChannelMessageAckRequest : cmd::ChannelMessage;
  if (service_mode == ServiceMode::Discrete) {
    auto first = write_frame_fragmented(points, command);
    if (!first) return false;
    return !ack_timeout || recv_acknowledge(*ack_timeout, *first).has_value();
  }
  auto sent = build_and_send_first_packet(points, command);
  if (!sent) return false;
  const auto [sequence, k] = *sent;
  stream_logger().trace("IDN stream: sent frame #{} packet - seq={}, {} points", frames_sent_ - 1, sequence,
                        k);
  if (ack_timeout && !recv_acknowledge(*ack_timeout, sequence)) return false;
  if (k < points.size()) return write_frame_continuation(points.subspan(k)).has_value();
  return true;
}

bool Stream::write_frame(const PointChunk& chunk) {
  return std::visit(
      [&](const auto& v) {
        if (v.empty()) {
          stream_logger().trace("IDN stream: write_frame called with empty points, skipping");
          return true;
        }
        return write_any_frame(std::span(v), std::nullopt);
      },
      chunk);
}

bool Stream::write_frame_with_ack(const PointChunk& chunk, Duration timeout) {
  return std::visit(
      [&](const auto& v) {
        return !v.empty() && write_any_frame(std::span(v), std::optional<Duration>(timeout));
      },
      chunk);
}

CommResult<> Stream::send_keepalive() {
  const Instant now = clock_->now();
  stream_logger().trace(
      "IDN stream: sending keepalive (seq={}, timestamp={}, time_since_last={})", sequence_,
      current_timestamp_us(),
      optional_duration(last_packet_at_ ? std::optional<Duration>(now - *last_packet_at_) : std::nullopt));
  start_packet(cmd::ChannelMessage);
  const auto content_id = static_cast<std::uint16_t>(kContentIdChannelMessage | channel_id() << 8);
  write_bytes(packet_buffer_,
              ChannelMessageHeader{8, content_id, static_cast<std::uint32_t>(current_timestamp_us())});
  if (auto sent = send_packet(); !sent) return sent;
  last_packet_at_ = now;
  stream_logger().trace("IDN stream: keepalive sent ({} bytes, content_id=0x{:04x})", packet_buffer_.size(),
                        content_id);
  return {};
}

CommResult<std::size_t> Stream::recv_into_buffer(Duration timeout) {
  stream_logger().trace("IDN stream: waiting for response (timeout={})", duration_text(timeout));
  if (auto set = socket_.set_read_timeout(timeout); !set) return comm_fail(std::move(set.error()));
  auto received = socket_.recv(recv_buffer_);
  if (!received) {
    if (received.error().is_timeout()) {
      stream_logger().debug("IDN stream: receive timeout ({})", duration_text(timeout));
      return comm_fail(ResponseError{ResponseError::Kind::Timeout});
    }
    stream_logger().warn("IDN stream: receive error: {}", received.error().message);
    return comm_fail(std::move(received.error()));
  }
  const std::size_t n = *received;
  stream_logger().trace("IDN stream: received {} bytes: {}", n,
                        hex_bytes(std::span(recv_buffer_).first(std::min<std::size_t>(n, 32))));
  return n;
}

CommResult<std::size_t> Stream::recv_matching(Duration timeout, std::uint8_t command,
                                              std::uint16_t sequence) {
  const Instant deadline = clock_->now() + timeout;
  while (true) {
    const Instant now = clock_->now();
    if (now >= deadline) return comm_fail(ResponseError{ResponseError::Kind::Timeout});
    auto received = recv_into_buffer(deadline - now);
    if (!received) return received;
    const std::size_t n = *received;
    if (n < 4) {
      stream_logger().trace("IDN stream: discarding undersized datagram ({} bytes)", n);
      continue;
    }
    const std::uint16_t got = wire::be16(recv_buffer_, 2);
    if (recv_buffer_[0] == command && got == sequence) return n;
    stream_logger().trace(
        "IDN stream: discarding non-matching datagram (cmd=0x{:02x} seq={}, want cmd=0x{:02x} seq={})",
        recv_buffer_[0], got, command, sequence);
  }
}

CommResult<AckInfo> Stream::recv_acknowledge(Duration timeout, std::uint16_t sequence) {
  stream_logger().trace("IDN stream: waiting for ack (expected_seq={}, timeout={})", sequence,
                        duration_text(timeout));
  auto n = recv_matching(timeout, cmd::Acknowledge, sequence);
  if (!n) return std::unexpected(std::move(n.error()));
  const auto datagram = std::span<const std::uint8_t>(recv_buffer_).first(*n);
  const std::optional<AckInfo> read = read_ack_info(datagram);
  if (!read) {
    // The server answered, so it is listening: the reply counts as an
    // acknowledgement whatever else it lacks.
    if (!unreadable_ack_logged_) {
      unreadable_ack_logged_ = true;
      stream_logger().warn("IDN stream: unreadable acknowledgement ({} bytes: {}); taken as answered", *n,
                           hex_bytes(datagram));
    }
    return AckInfo{};
  }
  const AckInfo& ack = *read;
  stream_logger().trace("IDN stream: received ack - result_code={}, seq={}", ack.result_code, sequence);
  if (ack.result_code < 0) {
    const ResponseError refused = ResponseError::from_ack_code(ack.result_code);
    stream_logger().warn("IDN stream: ack error: {}", refused.message());
    return comm_fail(refused);
  }
  return ack;
}

CommResult<Duration> Stream::ping(Duration timeout) {
  const Instant start = clock_->now();
  const std::uint16_t sequence = sequence_;
  start_packet(cmd::PingRequest);
  if (auto sent = send_packet(); !sent) return std::unexpected(std::move(sent.error()));
  last_packet_at_ = clock_->now();
  if (auto reply = recv_matching(timeout, cmd::PingResponse, sequence); !reply) {
    return std::unexpected(std::move(reply.error()));
  }
  return clock_->now() - start;
}

CommResult<> Stream::send_channel_close() {
  stream_logger().debug("IDN stream: sending channel close");
  start_packet(cmd::ChannelMessage);
  write_bytes(
      packet_buffer_,
      ChannelMessageHeader{
          12, static_cast<std::uint16_t>(kContentIdChannelMessage | kContentIdCclf | channel_id() << 8),
          static_cast<std::uint32_t>(current_timestamp_us())});
  write_bytes(packet_buffer_, ChannelConfigHeader{0, 0x02, service_.service_id, 0});
  return send_packet();
}

CommResult<> Stream::close() {
  if (closed_) return {};
  closed_ = true;
  stream_logger().debug("IDN stream: closing connection (frames sent: {}, timestamp: {})", frames_sent_,
                        current_timestamp_us());
  if (auto sent = send_channel_close(); !sent) return sent;
  start_packet(cmd::Close);
  if (auto sent = send_packet(); !sent) return sent;
  stream_logger().debug("IDN stream: close complete");
  return {};
}

#define QV_IDN_STREAM_INSTANCES(P)                                                                     \
  template CommResult<std::span<const P>> Stream::prepare_points(std::span<const P>, std::vector<P>&); \
  template CommResult<std::pair<std::uint16_t, std::size_t>> Stream::build_and_send_first_packet(      \
      std::span<const P>, std::uint8_t);                                                               \
  template CommResult<> Stream::write_frame_continuation(std::span<const P>);                          \
  template CommResult<std::uint16_t> Stream::write_frame_fragmented(std::span<const P>, std::uint8_t);

QV_IDN_STREAM_INSTANCES(PointXyrgbi)
QV_IDN_STREAM_INSTANCES(PointXyrgbHighRes)
QV_IDN_STREAM_INSTANCES(PointExtended)
#undef QV_IDN_STREAM_INSTANCES

}  // namespace quorvexia::dac::idn
