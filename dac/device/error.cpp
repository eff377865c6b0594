#include "dac/device/error.hpp"

#include <ostream>

namespace quorvexia::dac {

Error Error::backend(std::error_code code) { return Backend{code.message(), code}; }

std::string Error::message() const {
  struct Visitor {
    std::string operator()(const WouldBlock&) const { return "would block: device cannot accept more data"; }
    std::string operator()(const Stopped&) const { return "stopped: stream was explicitly stopped"; }
    std::string operator()(const Disconnected& e) const { return "disconnected: " + e.text; }
    std::string operator()(const PermissionDenied& e) const { return "permission denied: " + e.text; }
    std::string operator()(const InvalidConfig& e) const { return "invalid configuration: " + e.text; }
    std::string operator()(const Backend& e) const { return "backend error: " + e.text; }
  };
  return std::visit(Visitor{}, kind);
}

std::ostream& operator<<(std::ostream& os, const Error& e) { return os << e.message(); }

}  // namespace quorvexia::dac
