// Error: the one error type of the DAC library. Every fallible operation
// returns its value or an Error; what reaches a user is message(), which
// starts with the alternative's fixed prefix.
#pragma once

#include <expected>
#include <iosfwd>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvexia::dac {

struct Error {
  // "would block: device cannot accept more data": the device has no room
  // now; trying again later is normal.
  struct WouldBlock {
    friend bool operator==(const WouldBlock&, const WouldBlock&) = default;
  };
  // "stopped: stream was explicitly stopped"
  struct Stopped {
    friend bool operator==(const Stopped&, const Stopped&) = default;
  };
  // "disconnected: {}": the device is gone, unreachable or not found, or a
  // session's scheduler thread is unreachable or ended abnormally.
  struct Disconnected {
    std::string text;
    friend bool operator==(const Disconnected&, const Disconnected&) = default;
  };
  // "permission denied: {}": the operating system refused the device.
  struct PermissionDenied {
    std::string text;
    friend bool operator==(const PermissionDenied&, const PermissionDenied&) = default;
  };
  // "invalid configuration: {}": a request that breaks a rule of the
  // library (wrong kind, rate out of range, object used twice).
  struct InvalidConfig {
    std::string text;
    friend bool operator==(const InvalidConfig&, const InvalidConfig&) = default;
  };
  // "backend error: {}": an error of a lower layer (I/O, threads, USB,
  // audio) passed through with its own text; `code` is kept when the lower
  // layer reported one.
  struct Backend {
    std::string text;
    std::error_code code;
    friend bool operator==(const Backend&, const Backend&) = default;
  };

  using Variant = std::variant<WouldBlock, Stopped, Disconnected, PermissionDenied, InvalidConfig, Backend>;
  Variant kind;

  Error() = default;
  template <class E>
  requires std::is_constructible_v<Variant, E&&> Error(E&& e) : kind(std::forward<E>(e)) {}

  static Error would_block() { return WouldBlock{}; }
  static Error stopped() { return Stopped{}; }
  static Error disconnected(std::string text) { return Disconnected{std::move(text)}; }
  static Error permission_denied(std::string text) { return PermissionDenied{std::move(text)}; }
  static Error invalid_config(std::string text) { return InvalidConfig{std::move(text)}; }
  static Error backend(std::string text) { return Backend{std::move(text), {}}; }
  // The operating system's (or a library's) error with its own message.
  static Error backend(std::error_code code);

  template <class E>
  bool is() const {
    return std::holds_alternative<E>(kind);
  }
  template <class E>
  const E* get_if() const {
    return std::get_if<E>(&kind);
  }

  // The display text, e.g. "invalid configuration: PPS 0 outside ...".
  std::string message() const;

  friend bool operator==(const Error&, const Error&) = default;
};

// Prints message() (used by test output).
std::ostream& operator<<(std::ostream& os, const Error& e);

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

}  // namespace quorvexia::dac
