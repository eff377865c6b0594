// The DAC library's Backend error for a socket failure, keeping its text and
// the operating system's code.
#pragma once

#include "dac/device/error.hpp"
#include "dac/net/io_error.hpp"

namespace quorvexia::dac {

inline Error io_backend_error(const net::IoError& e) { return Error::Backend{e.message, e.code}; }

}  // namespace quorvexia::dac
