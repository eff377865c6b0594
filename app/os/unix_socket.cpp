// Unix-domain socket addresses.

#include "app/os/unix_socket.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace quorvexia::app {

std::expected<sockaddr_un, IoError> unix_address(const std::filesystem::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof(addr.sun_path))
    return std::unexpected(IoError::from_errno(ENAMETOOLONG));
  std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);
  return addr;
}

}  // namespace quorvexia::app
