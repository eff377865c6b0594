// The local admin socket's endpoint, server thread and client exchange.

#include "app/admin/admin_transport.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/instance/instance_guard.hpp"
#include "app/os/runtime_dir.hpp"
#include "app/os/unix_socket.hpp"
#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::app::admin {

namespace {

using Clock = std::chrono::steady_clock;

const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia::host::admin_transport");
  return l;
}

std::uint64_t now_unix_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

IoError too_long(int code) { return IoError::custom(code, "admin message too long"); }

// The wait rule: a would-block or interrupted call is retried after 5 ms
// until the deadline; any other error ends the exchange.
std::expected<void, IoError> retry(int err, Clock::time_point deadline) {
  if (err != EAGAIN && err != EWOULDBLOCK && err != EINTR) return std::unexpected(IoError::from_errno(err));
  if (Clock::now() >= deadline) return std::unexpected(IoError::from_errno(ETIMEDOUT));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return {};
}

std::expected<void, IoError> read_exact(int fd, void* data, std::size_t size, Clock::time_point deadline) {
  auto* out = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    if (Clock::now() >= deadline) return std::unexpected(IoError::from_errno(ETIMEDOUT));
    const ssize_t n = ::recv(fd, out + done, size - done, 0);
    if (n == 0) return std::unexpected(IoError::custom(ENODATA, "failed to fill whole buffer"));
    if (n < 0) {
      if (auto ok = retry(errno, deadline); !ok) return ok;
      continue;
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::expected<void, IoError> write_all(int fd, const void* data, std::size_t size,
                                       Clock::time_point deadline) {
  const auto* in = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    if (Clock::now() >= deadline) return std::unexpected(IoError::from_errno(ETIMEDOUT));
    const ssize_t n = ::send(fd, in + done, size - done, MSG_NOSIGNAL);
    if (n == 0) return std::unexpected(IoError::custom(EIO, "failed to write whole buffer"));
    if (n < 0) {
      if (auto ok = retry(errno, deadline); !ok) return ok;
      continue;
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::expected<void, IoError> write_frame(int fd, const std::string& body, Clock::time_point deadline) {
  const auto length = encode_length(static_cast<std::uint32_t>(body.size()));
  if (auto ok = write_all(fd, length.data(), length.size(), deadline); !ok) return ok;
  return write_all(fd, body.data(), body.size(), deadline);
}

std::expected<std::string, IoError> read_frame(int fd, Clock::time_point deadline) {
  std::array<std::uint8_t, 4> length_bytes{};
  if (auto ok = read_exact(fd, length_bytes.data(), length_bytes.size(), deadline); !ok) {
    return std::unexpected(ok.error());
  }
  const std::uint32_t length = decode_length(length_bytes);
  if (length > kMaxBody) return std::unexpected(too_long(EINVAL));
  std::string body(length, '\0');
  if (auto ok = read_exact(fd, body.data(), body.size(), deadline); !ok) return std::unexpected(ok.error());
  return body;
}

std::expected<void, IoError> check_peer(int fd) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
    return std::unexpected(IoError::from_errno(errno));
  if (cred.uid != ::geteuid())
    return std::unexpected(IoError::custom(EACCES, "admin peer belongs to another user"));
  return {};
}

bool set_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The bound listening socket; closing it removes the socket file.
struct Listener {
  std::filesystem::path path;
  int fd = -1;
  Listener(std::filesystem::path p, int f) : path(std::move(p)), fd(f) {}
  Listener(Listener&& o) noexcept : path(std::move(o.path)), fd(std::exchange(o.fd, -1)) {}
  Listener(const Listener&) = delete;
  ~Listener() {
    if (fd >= 0) {
      ::unlink(path.c_str());
      ::close(fd);
    }
  }
};

void server_loop(Listener listener, engine::Sender<Request> queue, std::shared_ptr<std::atomic<bool>> stop,
                 Server::Waker waker) {
  while (!stop->load(std::memory_order_acquire)) {
    const int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      logger().warn("Local admin listener failed: {}", std::strerror(errno));
      return;
    }
    if (!set_nonblocking(fd)) {
      const int err = errno;
      ::close(fd);
      logger().warn("Local admin listener failed: {}", std::strerror(err));
      return;
    }
    if (auto served = serve_connection(fd, queue, waker); !served) {
      logger().debug("Local admin request rejected: {}", served.error().message);
    }
    ::close(fd);
  }
}

}  // namespace

std::filesystem::path default_base_dir() {
  if (auto dir = xdg_runtime_dir()) return *dir / "quorvexia-admin";
  return "/tmp/quorvexia-admin-" + std::to_string(::geteuid());
}

std::expected<std::filesystem::path, IoError> endpoint(const std::filesystem::path& config_dir,
                                                       const std::filesystem::path& base) {
  if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(IoError::from_errno(errno));
  struct stat st {};
  if (::lstat(base.c_str(), &st) != 0) return std::unexpected(IoError::from_errno(errno));
  if (!S_ISDIR(st.st_mode) || (st.st_mode & 0077) != 0 || st.st_uid != ::geteuid()) {
    return std::unexpected(IoError::custom(EACCES, "admin directory is not private"));
  }
  return base / instance::file_open_endpoint(config_dir);
}

std::expected<std::unique_ptr<Server>, IoError> Server::start(const std::filesystem::path& config_dir,
                                                              Waker waker,
                                                              const std::filesystem::path& base) {
  auto path = endpoint(config_dir, base);
  if (!path) return std::unexpected(path.error());
  if (::unlink(path->c_str()) != 0 && errno != ENOENT) return std::unexpected(IoError::from_errno(errno));
  auto addr = unix_address(*path);
  if (!addr) return std::unexpected(addr.error());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(IoError::from_errno(errno));
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(*addr)) != 0) {
    const int err = errno;
    ::close(fd);
    return std::unexpected(IoError::from_errno(err));
  }
  Listener listener(*path, fd);
  if (::listen(fd, SOMAXCONN) != 0 || !set_nonblocking(fd))
    return std::unexpected(IoError::from_errno(errno));
  auto [sender, receiver] = engine::make_channel<Request>(kQueueCapacity);
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread;
  try {
    thread = engine::spawn_named("local-admin", [listener = std::move(listener), sender = std::move(sender),
                                                 stop, waker = std::move(waker)]() mutable {
      server_loop(std::move(listener), std::move(sender), stop, std::move(waker));
    });
  } catch (const std::system_error& e) {
    return std::unexpected(IoError::from_errno(e.code().value()));
  }
  return std::unique_ptr<Server>(new Server(std::move(receiver), std::move(stop), std::move(thread)));
}

Server::~Server() {
  stop_->store(true, std::memory_order_release);
  if (thread_.joinable()) thread_.join();
}

std::expected<void, IoError> serve_connection(int fd, engine::Sender<Request>& queue,
                                              const Server::Waker& waker) {
  if (auto peer = check_peer(fd); !peer) return peer;
  const auto io_deadline = Clock::now() + std::chrono::seconds(3);
  auto body = read_frame(fd, io_deadline);
  if (!body) return std::unexpected(body.error());
  auto message = decode_message(*body);
  if (!message) return std::unexpected(IoError::custom(EINVAL, message.error()));
  const std::uint64_t now_ms = now_unix_ms();
  if (now_ms >= message->deadline_ms)
    return std::unexpected(IoError::custom(ETIMEDOUT, "request deadline passed"));
  const auto left =
      std::chrono::milliseconds(std::min<std::uint64_t>(message->deadline_ms - now_ms, 1ull << 40));
  const auto deadline = std::min(io_deadline, Clock::now() + left);

  auto [reply_sender, reply_receiver] = engine::make_channel<Answer>(1);
  if (auto queued = queue.try_send(Request{std::move(reply_sender), std::move(message->name), deadline});
      !queued) {
    return std::unexpected(IoError::custom(EAGAIN, "admin request queue is full or closed"));
  }
  if (waker) waker();
  auto answer = reply_receiver.receive_until(deadline + std::chrono::seconds(2));
  if (!answer) {
    if (answer.error() == engine::RecvError::Timeout) return std::unexpected(IoError::from_errno(ETIMEDOUT));
    return std::unexpected(IoError::custom(EPIPE, "the host dropped the request unanswered"));
  }
  const std::string reply = encode_reply(*answer);
  if (reply.size() > kMaxBody) return std::unexpected(too_long(EINVAL));
  return write_frame(fd, reply, deadline + std::chrono::seconds(2));
}

std::expected<Answer, IoError> request_token(const std::filesystem::path& config_dir, const std::string& name,
                                             const std::filesystem::path& base) {
  auto path = endpoint(config_dir, base);
  if (!path) return std::unexpected(path.error());
  auto addr = unix_address(*path);
  if (!addr) return std::unexpected(addr.error());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(IoError::from_errno(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(*addr)) != 0 || !set_nonblocking(fd)) {
    return std::unexpected(IoError::from_errno(errno));
  }
  if (auto peer = check_peer(fd); !peer) return std::unexpected(peer.error());
  const Message message{name, now_unix_ms() + 3000};
  const auto io_deadline = Clock::now() + std::chrono::seconds(3);
  const std::string body = encode_message(message);
  if (body.size() > kMaxBody) return std::unexpected(too_long(EINVAL));
  if (auto written = write_frame(fd, body, io_deadline); !written) return std::unexpected(written.error());
  auto reply = read_frame(fd, Clock::now() + std::chrono::seconds(7));
  if (!reply) return std::unexpected(reply.error());
  auto answer = decode_reply(*reply);
  if (!answer) return std::unexpected(IoError::custom(EINVAL, answer.error()));
  return *answer;
}

}  // namespace quorvexia::app::admin
