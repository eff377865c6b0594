// System texts of I/O failures.

#include "app/os/io_error.hpp"

#include <cstring>

namespace quorvexia::app {

IoError IoError::from_errno(int code) { return IoError{code, std::strerror(code)}; }

}  // namespace quorvexia::app
