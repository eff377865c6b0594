// CommunicationError: the LaserCube driver's failures: a socket error, a
// protocol error with its text, a worker that has stopped, a full host queue.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "dac/device/error.hpp"
#include "dac/net/io_error.hpp"

namespace quorvexia::dac::lasercube_network {

struct CommunicationError {
  enum class Kind : std::uint8_t { Io, Protocol, WorkerStopped, QueueFull };
  Kind kind = Kind::Io;
  net::IoError io;   // Io
  std::string text;  // Protocol

  static CommunicationError from_io(net::IoError e) { return {Kind::Io, std::move(e), {}}; }
  static CommunicationError protocol(std::string text) { return {Kind::Protocol, {}, std::move(text)}; }
  static CommunicationError worker_stopped() { return {Kind::WorkerStopped, {}, {}}; }

  // "I/O error: {}", "protocol error: {}", "worker stopped", "host queue full".
  std::string message() const;
  // As the library's Backend error.
  Error to_backend_error() const;
};

template <class T = void>
using CommResult = std::expected<T, CommunicationError>;

}  // namespace quorvexia::dac::lasercube_network
