#include "dac/net/io_error.hpp"

#include <cerrno>

namespace quorvexia::dac::net {

namespace {

IoErrorKind kind_of(int err) {
  switch (err) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINPROGRESS:
      return IoErrorKind::WouldBlock;
    case ETIMEDOUT:
      return IoErrorKind::TimedOut;
    case EINTR:
      return IoErrorKind::Interrupted;
    case ECONNRESET:
    case EPIPE:
    case ECONNABORTED:
      return IoErrorKind::ConnectionReset;
    case ECONNREFUSED:
      return IoErrorKind::ConnectionRefused;
    case EINVAL:
      return IoErrorKind::InvalidInput;
    case ENOENT:
      return IoErrorKind::NotFound;
    default:
      return IoErrorKind::Other;
  }
}

}  // namespace

IoError IoError::from_errno(int err) {
  const std::error_code code(err, std::system_category());
  return IoError{kind_of(err), code.message(), code};
}

IoError IoError::last() { return from_errno(errno); }

}  // namespace quorvexia::dac::net
