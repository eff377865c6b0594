#pragma once

// Unix-domain socket addresses of a path, shared by the hand-off and admin
// sockets.

#include <sys/un.h>

#include <expected>
#include <filesystem>

#include "app/os/io_error.hpp"

namespace quorvexia::app {

// The address of `path`; ENAMETOOLONG when it does not fit.
std::expected<sockaddr_un, IoError> unix_address(const std::filesystem::path& path);

}  // namespace quorvexia::app
