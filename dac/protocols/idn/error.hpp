// The IDN client's errors: CommunicationError wraps a socket error, a
// ProtocolError or a ResponseError (a time-out, an unexpected reply, or a
// refusal code of an acknowledgement), each with its fixed text.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include "dac/net/io_error.hpp"

namespace quorvexia::dac::idn {

struct ProtocolError {
  enum class Kind : std::uint8_t {
    InvalidPacketHeader,
    UnknownCommand,
    UnknownServiceType,
    PacketTooLarge,
    InvalidScanResponse,
    InvalidServiceMapResponse,
    BufferTooSmall,
    InvalidPointFormat,
    InvalidScanSpeed,
    SequenceMismatch,
  };
  Kind kind = Kind::InvalidPacketHeader;
  std::uint8_t code = 0;       // UnknownCommand, UnknownServiceType
  std::uint16_t expected = 0;  // SequenceMismatch
  std::uint16_t got = 0;

  std::string message() const;
  friend bool operator==(const ProtocolError&, const ProtocolError&) = default;
};

struct ResponseError {
  enum class Kind : std::uint8_t {
    Timeout,
    UnexpectedResponse,
    NotConnected,
    Occupied,
    Excluded,
    InvalidPayload,
    GenericError,
    UnknownAckCode,
  };
  Kind kind = Kind::Timeout;
  std::int8_t code = 0;  // UnknownAckCode

  // The refusal of a negative acknowledgement code.
  static ResponseError from_ack_code(std::int8_t code);
  std::string message() const;
  friend bool operator==(const ResponseError&, const ResponseError&) = default;
};

struct CommunicationError {
  std::variant<net::IoError, ProtocolError, ResponseError> error;

  // "I/O error: {}", "protocol error: {}", "response error: {}".
  std::string message() const;
  bool is_timeout() const;
  friend bool operator==(const CommunicationError&, const CommunicationError&) = default;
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

}  // namespace quorvexia::dac::idn
