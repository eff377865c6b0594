// IoError: a socket failure with the kind callers branch on (would block,
// timed out, connection reset, ...) and its text. Errors of the operating
// system keep their code; the protocol drivers raise their own with a kind
// and a message ("connection closed mid-response", "too many points").
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <system_error>

namespace quorvexia::dac::net {

enum class IoErrorKind : std::uint8_t {
  WouldBlock,
  TimedOut,
  Interrupted,
  ConnectionReset,
  ConnectionRefused,
  UnexpectedEof,
  InvalidData,
  InvalidInput,
  NotFound,
  Other,
};

struct IoError {
  IoErrorKind kind = IoErrorKind::Other;
  std::string message;
  std::error_code code;  // the operating system's error, when it was one

  // The error of errno value `err`, its kind read from the value.
  static IoError from_errno(int err);
  static IoError last();  // from the current errno
  static IoError make(IoErrorKind kind, std::string message) { return IoError{kind, std::move(message), {}}; }

  // Nothing arrived within the wait (a read time-out or a non-blocking read).
  bool is_timeout() const { return kind == IoErrorKind::WouldBlock || kind == IoErrorKind::TimedOut; }

  friend bool operator==(const IoError&, const IoError&) = default;
};

template <class T = void>
using IoResult = std::expected<T, IoError>;

}  // namespace quorvexia::dac::net
