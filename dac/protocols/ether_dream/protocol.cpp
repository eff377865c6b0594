#include "dac/protocols/ether_dream/protocol.hpp"

#include <algorithm>

#include "dac/protocols/axis.hpp"

namespace quorvexia::dac::ether_dream {

using wire::le16;
using wire::le32;
using wire::put_le16;
using wire::put_le32;

DacStatus DacStatus::read(std::span<const std::uint8_t, kSize> b) {
  DacStatus s;
  s.protocol = b[0];
  s.light_engine_state = b[1];
  s.playback_state = b[2];
  s.source = b[3];
  s.light_engine_flags = le16(b, 4);
  s.playback_flags = le16(b, 6);
  s.source_flags = le16(b, 8);
  s.buffer_fullness = le16(b, 10);
  s.point_rate = le32(b, 12);
  s.point_count = le32(b, 16);
  return s;
}

void DacStatus::write(Bytes& out) const {
  out.insert(out.end(), {protocol, light_engine_state, playback_state, source});
  put_le16(out, light_engine_flags);
  put_le16(out, playback_flags);
  put_le16(out, source_flags);
  put_le16(out, buffer_fullness);
  put_le32(out, point_rate);
  put_le32(out, point_count);
}

std::string_view playback_name(Playback playback) {
  switch (playback) {
    case Playback::Idle:
      return "Idle";
    case Playback::Prepared:
      return "Prepared";
    case Playback::Playing:
      return "Playing";
  }
  return "Idle";
}

std::string protocol_error_text(ProtocolError e) {
  switch (e) {
    case ProtocolError::UnknownLightEngineState:
      return "unknown light engine state";
    case ProtocolError::UnknownPlaybackState:
      return "unknown playback state";
    case ProtocolError::UnknownDataSource:
      return "unknown data source";
    case ProtocolError::UnknownResponse:
      return "unknown response code";
  }
  return "unknown data source";
}

std::expected<DeviceStatus, ProtocolError> decode_status(const DacStatus& raw) {
  if (raw.light_engine_state > 3) return std::unexpected(ProtocolError::UnknownLightEngineState);
  if (raw.playback_state > 2) return std::unexpected(ProtocolError::UnknownPlaybackState);
  if (raw.source > 2) return std::unexpected(ProtocolError::UnknownDataSource);
  DeviceStatus s;
  s.protocol = raw.protocol;
  s.light_engine = static_cast<LightEngine>(raw.light_engine_state);
  s.playback = static_cast<Playback>(raw.playback_state);
  s.data_source = static_cast<DataSourceKind>(raw.source);
  s.ilda_flag = s.data_source == DataSourceKind::IldaPlayback && (raw.source_flags & 1) != 0;
  s.light_engine_flags = raw.light_engine_flags & 0x3F;
  s.playback_flags = raw.playback_flags & 0x0007;
  s.buffer_fullness = raw.buffer_fullness;
  s.point_rate = raw.point_rate;
  s.point_count = raw.point_count;
  return s;
}

DacResponse DacResponse::read(std::span<const std::uint8_t, kSize> b) {
  DacResponse r;
  r.response = b[0];
  r.command = b[1];
  r.dac_status = DacStatus::read(b.subspan<2, DacStatus::kSize>());
  return r;
}

std::string ResponseError::message() const {
  switch (kind) {
    case Kind::UnexpectedCommand:
      return "received response to unexpected command";
    case Kind::NakFull:
      return "DAC responded with \"NAK - Full\"";
    case Kind::NakInvalid:
      return "DAC responded with \"NAK - Invalid\"";
    case Kind::NakStopCondition:
      return "DAC responded with \"NAK - Stop Condition\"";
  }
  return "received response to unexpected command";
}

std::string CommunicationError::message() const {
  struct Visitor {
    std::string operator()(const net::IoError& e) const { return e.message; }
    std::string operator()(ProtocolError e) const { return protocol_error_text(e); }
    std::string operator()(const ResponseError& e) const { return e.message(); }
  };
  return std::visit(Visitor{}, error);
}

BroadcastInfo BroadcastInfo::read(std::span<const std::uint8_t, kSize> b) {
  BroadcastInfo info;
  std::copy_n(b.begin(), 6, info.mac_address.begin());
  info.hw_revision = le16(b, 6);
  info.sw_revision = le16(b, 8);
  info.buffer_capacity = le16(b, 10);
  info.max_point_rate = le32(b, 12);
  info.status = DacStatus::read(b.subspan<16, DacStatus::kSize>());
  return info;
}

void BroadcastInfo::write(Bytes& out) const {
  out.insert(out.end(), mac_address.begin(), mac_address.end());
  put_le16(out, hw_revision);
  put_le16(out, sw_revision);
  put_le16(out, buffer_capacity);
  put_le32(out, max_point_rate);
  status.write(out);
}

std::uint8_t command_byte(CommandKind kind) {
  switch (kind) {
    case CommandKind::Prepare:
      return 'p';
    case CommandKind::Begin:
      return 'b';
    case CommandKind::Update:
      return 'u';
    case CommandKind::QueueRate:
      return 'q';
    case CommandKind::Data:
      return 'd';
    case CommandKind::Stop:
      return 's';
    case CommandKind::EmergencyStop:
      return 0x00;
    case CommandKind::ClearEmergencyStop:
      return 'c';
    case CommandKind::Ping:
      return '?';
  }
  return '?';
}

WirePoint WirePoint::from_laser_point(const engine::LaserPoint& p) {
  WirePoint w;
  w.x = wire::inverted_axis(p.x);
  w.y = wire::inverted_axis(p.y);
  w.r = p.r;
  w.g = p.g;
  w.b = p.b;
  w.i = p.intensity;
  return w;
}

void encode_command(const QueuedCommand& command, std::span<const WirePoint> points, Bytes& out) {
  out.push_back(command_byte(command.kind));
  switch (command.kind) {
    case CommandKind::Begin:
    case CommandKind::Update:
      put_le16(out, command.low_water_mark);
      put_le32(out, command.rate);
      break;
    case CommandKind::QueueRate:
      put_le32(out, command.rate);
      break;
    case CommandKind::Data: {
      const auto range = points.subspan(command.start, command.end - command.start);
      put_le16(out, static_cast<std::uint16_t>(range.size()));
      out.reserve(out.size() + range.size() * WirePoint::kSize);
      for (const WirePoint& p : range) {
        put_le16(out, p.control);
        put_le16(out, static_cast<std::uint16_t>(p.x));
        put_le16(out, static_cast<std::uint16_t>(p.y));
        for (const std::uint16_t v : {p.r, p.g, p.b, p.i, p.u1, p.u2}) put_le16(out, v);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace quorvexia::dac::ether_dream
