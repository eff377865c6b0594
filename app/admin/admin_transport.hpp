#pragma once

// The local admin socket: a private Unix stream socket through which a
// second invocation of the same user asks the running instance for a web
// API token. One request and one reply per connection; both ends check
// that the other runs under the same effective user id before reading or
// writing, and every step is bounded by a monotonic deadline.

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/admin/admin_message.hpp"
#include "app/os/io_error.hpp"
#include "engine/util/channel.hpp"

namespace quorvexia::app::admin {

// "quorvexia-admin" in XDG_RUNTIME_DIR when that is set (see
// xdg_runtime_dir), else /tmp/quorvexia-admin-{euid}.
std::filesystem::path default_base_dir();

// Creates `base` (one level, 0700) when missing, checks that it is a real
// directory of this user with no group or other bits, and names the socket
// of `config_dir` inside it.
std::expected<std::filesystem::path, IoError> endpoint(
    const std::filesystem::path& config_dir, const std::filesystem::path& base = default_base_dir());

// One token request handed to the host thread. The host answers at most
// once through `reply`, and not after `deadline`.
struct Request {
  engine::Sender<Answer> reply;
  std::string name;
  std::chrono::steady_clock::time_point deadline;
};

inline constexpr std::size_t kQueueCapacity = 8;

class Server {
 public:
  using Waker = std::function<void()>;

  // Removes a stale socket file, binds, listens and starts "local-admin".
  static std::expected<std::unique_ptr<Server>, IoError> start(
      const std::filesystem::path& config_dir, Waker waker,
      const std::filesystem::path& base = default_base_dir());

  // Stops the thread (waiting for the connection being served) and drops
  // every queued request.
  ~Server();

  engine::Receiver<Request>& requests() { return requests_; }

 private:
  Server(engine::Receiver<Request> requests, std::shared_ptr<std::atomic<bool>> stop, std::jthread thread)
      : requests_(std::move(requests)), stop_(std::move(stop)), thread_(std::move(thread)) {}

  engine::Receiver<Request> requests_;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::jthread thread_;
};

// Serves one accepted connection (non-blocking socket); the error is what
// the server logs as the rejection.
std::expected<void, IoError> serve_connection(int fd, engine::Sender<Request>& queue,
                                              const Server::Waker& waker);

// The client side: one exchange with the running instance of `config_dir`.
std::expected<Answer, IoError> request_token(const std::filesystem::path& config_dir, const std::string& name,
                                             const std::filesystem::path& base = default_base_dir());

}  // namespace quorvexia::app::admin
