#include "dac/protocols/lasercube_network/error.hpp"

namespace quorvexia::dac::lasercube_network {

std::string CommunicationError::message() const {
  switch (kind) {
    case Kind::Io:
      return "I/O error: " + io.message;
    case Kind::Protocol:
      return "protocol error: " + text;
    case Kind::WorkerStopped:
      return "worker stopped";
    case Kind::QueueFull:
      return "host queue full";
  }
  return "worker stopped";
}

Error CommunicationError::to_backend_error() const { return Error::Backend{message(), io.code}; }

}  // namespace quorvexia::dac::lasercube_network
