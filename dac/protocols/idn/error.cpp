#include "dac/protocols/idn/error.hpp"

#include <fmt/format.h>

namespace quorvexia::dac::idn {

std::string ProtocolError::message() const {
  switch (kind) {
    case Kind::InvalidPacketHeader:
      return "invalid packet header";
    case Kind::UnknownCommand:
      return fmt::format("unknown command: 0x{:02x}", code);
    case Kind::UnknownServiceType:
      return fmt::format("unknown service type: 0x{:02x}", code);
    case Kind::PacketTooLarge:
      return "packet exceeds maximum UDP payload size";
    case Kind::InvalidScanResponse:
      return "invalid scan response";
    case Kind::InvalidServiceMapResponse:
      return "invalid service map response";
    case Kind::BufferTooSmall:
      return "buffer too small for operation";
    case Kind::InvalidPointFormat:
      return "invalid point format";
    case Kind::InvalidScanSpeed:
      return "scan speed must be greater than zero";
    case Kind::SequenceMismatch:
      return fmt::format("sequence mismatch: expected {}, got {}", expected, got);
  }
  return "invalid packet header";
}

ResponseError ResponseError::from_ack_code(std::int8_t code) {
  switch (code) {
    case -21:
      return {Kind::NotConnected};
    case -20:
      return {Kind::Occupied};
    case -19:
      return {Kind::Excluded};
    case -18:
      return {Kind::InvalidPayload};
    case -17:
      return {Kind::GenericError};
    default:
      return {Kind::UnknownAckCode, code};
  }
}

std::string ResponseError::message() const {
  switch (kind) {
    case Kind::Timeout:
      return "timeout waiting for response";
    case Kind::UnexpectedResponse:
      return "unexpected response";
    case Kind::NotConnected:
      return "not connected to a service";
    case Kind::Occupied:
      return "all sessions are occupied";
    case Kind::Excluded:
      return "client group is excluded from streaming";
    case Kind::InvalidPayload:
      return "invalid payload in request";
    case Kind::GenericError:
      return "generic processing error";
    case Kind::UnknownAckCode:
      return fmt::format("unknown acknowledgment code: {}", code);
  }
  return "unexpected response";
}

std::string CommunicationError::message() const {
  struct Visitor {
    std::string operator()(const net::IoError& e) const { return "I/O error: " + e.message; }
    std::string operator()(const ProtocolError& e) const { return "protocol error: " + e.message(); }
    std::string operator()(const ResponseError& e) const { return "response error: " + e.message(); }
  };
  return std::visit(Visitor{}, error);
}

bool CommunicationError::is_timeout() const {
  const auto* response = std::get_if<ResponseError>(&error);
  return response && response->kind == ResponseError::Kind::Timeout;
}

}  // namespace quorvexia::dac::idn
