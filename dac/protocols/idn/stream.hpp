// Stream: one IDN client connection to one service of a server: a UDP
// socket connected to the server's first address, the stream's timeline,
// and the routines that turn a frame of points into IDN-Stream packets,
// keep the connection alive, ask for acknowledgements, ping and close.
// Owned and used by the IDN sender worker alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "dac/net/udp.hpp"
#include "dac/protocols/idn/error.hpp"
#include "dac/protocols/idn/wire.hpp"
#include "dac/time/clock.hpp"

namespace quorvexia::dac::idn {

// Sent as service mode 1 (graphic continuous) or 2 (graphic discrete).
enum class ServiceMode : std::uint8_t { Continuous = 1, Discrete = 2 };

// One frame's points in one of the three point formats.
using PointChunk =
    std::variant<std::vector<PointXyrgbi>, std::vector<PointXyrgbHighRes>, std::vector<PointExtended>>;

std::size_t chunk_size(const PointChunk& chunk);

// What the sender worker needs of a stream. Both report failure as false;
// the worker counts misses.
class WorkerStream {
 public:
  virtual ~WorkerStream() = default;
  virtual bool write_frame(const PointChunk& points) = 0;
  virtual bool write_frame_with_ack(const PointChunk& points, Duration timeout) = 0;
};

class Stream final : public WorkerStream {
 public:
  // Frames shorter than this are padded with copies of their last point.
  static constexpr std::size_t kMinFramePoints = 20;

  // Binds a UDP socket on any free port and connects it to the server's
  // first address. Fails with "server has no addresses" or "service not
  // found" (not-found errors) or the socket's error.
  static net::IoResult<std::unique_ptr<Stream>> connect_with_group(const ServerInfo& server,
                                                                   std::uint8_t service_id,
                                                                   std::uint8_t group,
                                                                   const Clock& clock = system_clock());

  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  // Closes the channel (once; see close).
  ~Stream() override;

  // Set by the owner before frames.
  std::uint32_t scan_speed = 30000;
  ServiceMode service_mode = ServiceMode::Continuous;
  PointFormat point_format = PointFormat::Xyrgbi;

  bool write_frame(const PointChunk& points) override;
  bool write_frame_with_ack(const PointChunk& points, Duration timeout) override;

  // The routines the writers are made of, one instance per point record.
  void write_config(std::uint8_t service_id, Instant now);
  template <class P>
  CommResult<std::span<const P>> prepare_points(std::span<const P> points, std::vector<P>& spare);
  // (sequence number used, points sent)
  template <class P>
  CommResult<std::pair<std::uint16_t, std::size_t>> build_and_send_first_packet(std::span<const P> points,
                                                                                std::uint8_t command);
  template <class P>
  CommResult<> write_frame_continuation(std::span<const P> points);
  // The sequence number of the first fragment.
  template <class P>
  CommResult<std::uint16_t> write_frame_fragmented(std::span<const P> points, std::uint8_t command);

  // 12 bytes that keep the channel open without moving the timeline.
  CommResult<> send_keepalive();
  // Time from request to reply.
  CommResult<Duration> ping(Duration timeout);
  CommResult<std::size_t> recv_into_buffer(Duration timeout);
  CommResult<std::size_t> recv_matching(Duration timeout, std::uint8_t command, std::uint16_t sequence);
  CommResult<AckInfo> recv_acknowledge(Duration timeout, std::uint16_t sequence);
  CommResult<> send_channel_close();
  // The channel close and the close packet, only the first time.
  CommResult<> close();

  // State, for the worker and tests.
  std::uint64_t frames_sent() const { return frames_sent_; }
  std::optional<Instant> last_packet_at() const { return last_packet_at_; }
  std::uint16_t next_sequence() const { return sequence_; }
  // The timestamp the next sample would carry, in microseconds.
  std::uint64_t current_timestamp_us() const { return timestamp_at(timeline_points_); }
  Instant created_at() const { return created_at_; }
  const net::SocketAddress& server_address() const { return server_address_; }
  std::span<const std::uint8_t> recv_buffer() const { return recv_buffer_; }

 private:
  Stream(ServerInfo server, ServiceInfo service, net::SocketAddress address, net::UdpSocket socket,
         std::uint8_t group, const Clock& clock);

  std::uint64_t timestamp_at(std::uint64_t points) const;
  std::uint8_t channel_id() const { return channel_id_for(service_.service_id); }
  bool config_due(Instant now) const;
  std::uint32_t chunk_duration(std::uint64_t from_points, std::uint64_t count) const;
  void start_packet(std::uint8_t command);
  void append_chunk_header(std::uint32_t duration);
  CommResult<> send_packet();
  template <class P>
  bool write_any_frame(std::span<const P> points, std::optional<Duration> ack_timeout);

  ServerInfo server_;
  ServiceInfo service_;
  net::SocketAddress server_address_;
  net::UdpSocket socket_;
  const Clock* clock_;
  Bytes packet_buffer_;
  std::array<std::uint8_t, 64> recv_buffer_{};
  Instant created_at_;
  std::optional<Instant> last_config_at_;
  std::optional<Instant> last_packet_at_;
  std::optional<Instant> last_data_at_;
  std::uint64_t timeline_base_us_ = 0;
  std::uint64_t timeline_points_ = 0;
  std::uint64_t last_chunk_duration_us_ = 0;
  std::uint64_t frames_sent_ = 0;
  std::uint32_t timeline_rate_ = 30000;
  std::uint16_t sequence_ = 0;
  bool closed_ = false;
  // An acknowledgement that could not be read is reported once per stream.
  bool unreadable_ack_logged_ = false;
  std::optional<PointFormat> configured_format_;
  std::uint8_t client_group_ = 0;
  std::uint8_t config_toggle_ = 0;
  // Padded copies of short frames, one per point record.
  std::vector<PointXyrgbi> spare_xyrgbi_;
  std::vector<PointXyrgbHighRes> spare_high_res_;
  std::vector<PointExtended> spare_extended_;
};

}  // namespace quorvexia::dac::idn
