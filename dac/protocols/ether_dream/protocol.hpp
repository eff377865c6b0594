// The Ether Dream wire format: the 20-byte status and its decoded form, the
// 22-byte response, the 36-byte broadcast, the commands with their
// payloads, the 18-byte point, and the errors of the protocol layer. Every
// multi-byte field is little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>

#include "dac/net/io_error.hpp"
#include "dac/protocols/byte_order.hpp"
#include "engine/laser/laser_point.hpp"

namespace quorvexia::dac::ether_dream {

using wire::Bytes;

inline constexpr std::uint16_t kCommandPort = 7765;
inline constexpr std::uint16_t kBroadcastPort = 7654;
// What a broadcast's zero capacity and zero maximum rate stand for.
inline constexpr std::uint16_t kDefaultCapacity = 1799;
inline constexpr std::uint32_t kDefaultMaxRate = 100000;
inline constexpr std::size_t kMaxDataPoints = 65535;

// The raw status as the device sends it.
struct DacStatus {
  static constexpr std::size_t kSize = 20;
  std::uint8_t protocol = 0;
  std::uint8_t light_engine_state = 0;
  std::uint8_t playback_state = 0;
  std::uint8_t source = 0;
  std::uint16_t light_engine_flags = 0;
  std::uint16_t playback_flags = 0;
  std::uint16_t source_flags = 0;
  std::uint16_t buffer_fullness = 0;
  std::uint32_t point_rate = 0;
  std::uint32_t point_count = 0;

  static DacStatus read(std::span<const std::uint8_t, kSize> bytes);
  void write(Bytes& out) const;
  friend bool operator==(const DacStatus&, const DacStatus&) = default;
};

enum class LightEngine : std::uint8_t { Ready, Warmup, Cooldown, EmergencyStop };
enum class Playback : std::uint8_t { Idle, Prepared, Playing };
enum class DataSourceKind : std::uint8_t { NetworkStreaming, IldaPlayback, InternalGenerator };

std::string_view playback_name(Playback playback);

namespace playback_flag {
inline constexpr std::uint16_t ShutterOpen = 0x1;
inline constexpr std::uint16_t Underflowed = 0x2;
inline constexpr std::uint16_t EmergencyStop = 0x4;
}  // namespace playback_flag

// The status as the rest of the driver reads it: states checked, flag
// words narrowed to the bits that mean something.
struct DeviceStatus {
  std::uint8_t protocol = 0;
  LightEngine light_engine = LightEngine::Ready;
  Playback playback = Playback::Idle;
  DataSourceKind data_source = DataSourceKind::NetworkStreaming;
  bool ilda_flag = false;                // bit 0 of the source flags, for IldaPlayback
  std::uint16_t light_engine_flags = 0;  // 6 bits
  std::uint16_t playback_flags = 0;      // 3 bits
  std::uint16_t buffer_fullness = 0;
  std::uint32_t point_rate = 0;
  std::uint32_t point_count = 0;
};

// UnknownResponse: a response byte that is neither an acknowledgement nor a
// known NAK.
enum class ProtocolError : std::uint8_t {
  UnknownLightEngineState,
  UnknownPlaybackState,
  UnknownDataSource,
  UnknownResponse
};
std::string protocol_error_text(ProtocolError e);

// Checks light engine, playback and source in this order.
std::expected<DeviceStatus, ProtocolError> decode_status(const DacStatus& raw);

namespace response {
inline constexpr std::uint8_t Ack = 'a';
inline constexpr std::uint8_t NakFull = 'F';
inline constexpr std::uint8_t NakInvalid = 'I';
inline constexpr std::uint8_t NakStopCondition = '!';
}  // namespace response

struct DacResponse {
  static constexpr std::size_t kSize = 22;
  std::uint8_t response = 0;
  std::uint8_t command = 0;
  DacStatus dac_status;

  static DacResponse read(std::span<const std::uint8_t, kSize> bytes);
};

struct ResponseError {
  enum class Kind : std::uint8_t { UnexpectedCommand, NakFull, NakInvalid, NakStopCondition };
  DacResponse response;
  Kind kind = Kind::UnexpectedCommand;

  bool is_nak() const { return kind != Kind::UnexpectedCommand; }
  std::string message() const;
};

struct CommunicationError {
  std::variant<net::IoError, ProtocolError, ResponseError> error;

  std::string message() const;
  const ResponseError* response() const { return std::get_if<ResponseError>(&error); }
  bool is_nak(ResponseError::Kind kind) const {
    const ResponseError* r = response();
    return r && r->kind == kind;
  }
  bool is_any_nak() const { return response() && response()->is_nak(); }
};

template <class T = void>
using CommResult = std::expected<T, CommunicationError>;

inline std::unexpected<CommunicationError> comm_fail(net::IoError e) {
  return std::unexpected(CommunicationError{std::move(e)});
}
inline std::unexpected<CommunicationError> comm_fail(ProtocolError e) {
  return std::unexpected(CommunicationError{e});
}
inline std::unexpected<CommunicationError> comm_fail(ResponseError e) {
  return std::unexpected(CommunicationError{e});
}

// The 36-byte UDP broadcast.
struct BroadcastInfo {
  static constexpr std::size_t kSize = 36;
  std::array<std::uint8_t, 6> mac_address{};
  std::uint16_t hw_revision = 0;
  std::uint16_t sw_revision = 0;
  std::uint16_t buffer_capacity = 0;
  std::uint32_t max_point_rate = 0;
  DacStatus status;

  static BroadcastInfo read(std::span<const std::uint8_t, kSize> bytes);
  void write(Bytes& out) const;

  // Zero means 1799 points and 100000 points per second.
  std::uint16_t capacity_or_default() const { return buffer_capacity ? buffer_capacity : kDefaultCapacity; }
  std::uint32_t max_rate_or_default() const { return max_point_rate ? max_point_rate : kDefaultMaxRate; }
};

enum class CommandKind : std::uint8_t {
  Prepare,
  Begin,
  Update,
  QueueRate,
  Data,
  Stop,
  EmergencyStop,
  ClearEmergencyStop,
  Ping,
};

std::uint8_t command_byte(CommandKind kind);

// One queued command; Data refers to the points [start, end) of the queue.
struct QueuedCommand {
  CommandKind kind = CommandKind::Ping;
  std::uint32_t rate = 0;
  std::uint16_t low_water_mark = 0;
  std::size_t start = 0;
  std::size_t end = 0;

  bool carries_rate() const {
    return kind == CommandKind::Begin || kind == CommandKind::Update || kind == CommandKind::QueueRate;
  }
};

struct WirePoint {
  static constexpr std::size_t kSize = 18;
  std::uint16_t control = 0;
  std::int16_t x = 0, y = 0;
  std::uint16_t r = 0, g = 0, b = 0, i = 0;
  std::uint16_t u1 = 0, u2 = 0;

  // Both axes negated on the wire; colours unchanged.
  static WirePoint from_laser_point(const engine::LaserPoint& p);
  friend bool operator==(const WirePoint&, const WirePoint&) = default;
};

// Appends the command byte and its payload (for Data: the count and points).
void encode_command(const QueuedCommand& command, std::span<const WirePoint> points, Bytes& out);

}  // namespace quorvexia::dac::ether_dream
