// The hand-off socket, its listener thread and its client.

#include "app/handoff/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "app/instance/instance_guard.hpp"
#include "app/os/runtime_dir.hpp"
#include "app/os/unix_socket.hpp"
#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::app::handoff {

namespace {

const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia::linux_single_instance");
  return l;
}

std::mutex g_pending_mutex;
std::vector<std::filesystem::path> g_pending;

// A connected stream socket, or the error of the attempt.
std::expected<int, IoError> connect_to(const std::filesystem::path& path) {
  auto addr = unix_address(path);
  if (!addr) return std::unexpected(addr.error());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(IoError::from_errno(errno));
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(*addr)) != 0) {
    const int err = errno;
    ::close(fd);
    return std::unexpected(IoError::from_errno(err));
  }
  return fd;
}

std::filesystem::path parent_or_root(const std::filesystem::path& path) {
  const auto parent = path.parent_path();
  return parent.empty() ? std::filesystem::path("/") : parent;
}

void listener_loop(int listen_fd) {
  logger().info("Single-instance listener started");
  for (;;) {
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK) break;
      logger().error("Error accepting single-instance connection: {}", std::strerror(errno));
      continue;
    }
    serve_connection(fd);
  }
  ::close(listen_fd);
}

}  // namespace

std::filesystem::path runtime_dir() {
  if (auto dir = xdg_runtime_dir()) return *dir;
  // The effective user id, like the owner check of the folder.
  return "/tmp/quorvexia-" + std::to_string(::geteuid());
}

std::filesystem::path socket_path(const std::filesystem::path& config_dir) {
  return runtime_dir() / (instance::file_open_endpoint(config_dir) + ".sock");
}

std::expected<void, IoError> check_socket_dir(const std::filesystem::path& socket) {
  const auto dir = parent_or_root(socket);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return std::unexpected(IoError::from_errno(errno));
  if (!S_ISDIR(st.st_mode)) return std::unexpected(IoError::from_errno(EACCES));
  return instance::check_private(st.st_mode, st.st_uid);
}

std::expected<std::optional<int>, IoError> bind_listener(const std::filesystem::path& socket) {
  const auto dir = parent_or_root(socket);
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec) return std::unexpected(IoError::from_errno(ec.value()));
    if (::chmod(dir.c_str(), 0700) != 0) return std::unexpected(IoError::from_errno(errno));
  }
  if (auto ok = check_socket_dir(socket); !ok) return std::unexpected(ok.error());
  if (auto probe = connect_to(socket)) {
    ::close(*probe);
    return std::optional<int>{};
  }
  ::unlink(socket.c_str());
  auto addr = unix_address(socket);
  if (!addr) return std::unexpected(addr.error());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(IoError::from_errno(errno));
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(*addr)) != 0 ||
      ::listen(fd, SOMAXCONN) != 0 || ::chmod(socket.c_str(), 0600) != 0) {
    const int err = errno;
    ::close(fd);
    return std::unexpected(IoError::from_errno(err));
  }
  return std::optional<int>{fd};
}

void start_listener(const std::filesystem::path& socket) {
  auto bound = bind_listener(socket);
  if (!bound) {
    logger().error("Failed to bind single-instance socket: {}", bound.error().message);
    return;
  }
  if (!*bound) return;  // another process already listens there
  const int fd = **bound;
  try {
    std::thread([fd] {
      engine::set_current_thread_name("single-instance");
      try {
        listener_loop(fd);
      } catch (...) {
        engine::report_thread_panic(std::current_exception());
      }
    }).detach();
  } catch (const std::exception& e) {
    ::close(fd);
    logger().error("Failed to bind single-instance socket: {}", e.what());
  }
}

std::expected<std::vector<std::filesystem::path>, IoError> read_connection(
    int fd, std::chrono::milliseconds timeout) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) {
    return std::unexpected(IoError::custom(EACCES, "file hand-off from another user refused"));
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  std::vector<std::filesystem::path> paths;
  std::string pending;
  const auto too_long = [] {
    return IoError::custom(EMSGSIZE, "file hand-off line longer than " + std::to_string(kMaxLineBytes) +
                                         " bytes refused");
  };
  auto take_line = [&](std::string line) -> std::expected<void, IoError> {
    if (line.size() > kMaxLineBytes) return std::unexpected(too_long());
    if (!engine::is_valid_utf8(line)) {
      return std::unexpected(IoError::custom(EINVAL, "stream did not contain valid UTF-8"));
    }
    if (line.empty()) return {};
    std::error_code ec;
    if (!std::filesystem::exists(line, ec)) return {};
    logger().info("Received file from another instance: \"{}\"", line);
    paths.emplace_back(std::move(line));
    return {};
  };
  char buffer[8192];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::unexpected(IoError::from_errno(ETIMEDOUT));
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::from_errno(errno));
    }
    if (ready == 0) return std::unexpected(IoError::from_errno(ETIMEDOUT));
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return std::unexpected(IoError::from_errno(errno));
    }
    if (n == 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
      if (auto ok = take_line(pending.substr(start, nl - start)); !ok) return std::unexpected(ok.error());
    }
    pending.erase(0, start);
    if (pending.size() > kMaxLineBytes) return std::unexpected(too_long());
  }
  if (!pending.empty()) {
    if (auto ok = take_line(std::move(pending)); !ok) return std::unexpected(ok.error());
  }
  return paths;
}

void serve_connection(int fd, std::chrono::milliseconds timeout) {
  auto paths = read_connection(fd, timeout);
  ::close(fd);
  if (!paths) {
    logger().error("Error handling single-instance connection: {}", paths.error().message);
    return;
  }
  append_pending(*paths);
}

void append_pending(const std::vector<std::filesystem::path>& paths) {
  if (paths.empty()) return;
  std::lock_guard lock(g_pending_mutex);
  g_pending.insert(g_pending.end(), paths.begin(), paths.end());
}

std::vector<std::filesystem::path> take_pending() {
  std::lock_guard lock(g_pending_mutex);
  return std::exchange(g_pending, {});
}

bool hand_off(const std::filesystem::path& socket, const std::vector<std::filesystem::path>& paths) {
  if (!check_socket_dir(socket)) return false;
  auto fd = connect_to(socket);
  if (!fd) return false;
  std::string message;
  for (const auto& path : paths) {
    message += engine::to_utf8_lossy(path.native());
    message.push_back('\n');
  }
  std::size_t done = 0;
  while (done < message.size()) {
    const ssize_t n = ::send(*fd, message.data() + done, message.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      logger().error("Failed to send files to existing instance: {}", std::strerror(n < 0 ? errno : EPIPE));
      ::close(*fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(*fd);
  return true;
}

}  // namespace quorvexia::app::handoff
