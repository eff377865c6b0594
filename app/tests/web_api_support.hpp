#pragma once

// Serving the web API on loopback in tests: a server on its own thread with
// a chosen router and limits, curl as the HTTP client, and a raw socket for
// what curl cannot send (half a head, a head without its body).

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/web_api/router.hpp"
#include "app/web_api/server.hpp"

namespace quorvexia::app::web_api::test {

// Waits (at most 10 s, as a guard against a hang) until `pred` holds for
// the server's status; gives the status then.
template <typename Pred>
WebApiStatus wait_status(WebApiServer& server, Pred pred);
WebApiStatus wait_status_change(WatchReceiver<WebApiStatus>& status);

// Waits until the status watch's sender is gone (the thread has ended).
bool wait_closed(WatchReceiver<WebApiStatus>& status);

// A router over the whole table with gates that let everything pass.
RouterFactory open_router();
// A router over the whole table with the bearer-token gate and no
// readiness gate.
RouterFactory open_after_gates();

struct TestServer {
  explicit TestServer(RouterFactory router = &listener_router, ListenerLimits limits = {},
                      WebApiConfig config = {0, true, false, false});
  WebApiServer server;
  WatchReceiver<WebApiStatus> status;
  std::uint16_t port = 0;  // once listening
  // Waits for `Listening` and reads the port.
  SocketAddress wait_listening();
  std::string url(const std::string& target) const;

  // A server over channels the test prepared (its own auth state or clock).
  TestServer(std::pair<WebApiServer, ServerChannels> pair, RouterFactory router);
};

struct HttpReply {
  int status = 0;
  std::multimap<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::optional<std::string> header(const std::string& name) const;
};

// Runs curl with `args` (the URL among them) and reads its reply.
HttpReply curl(const std::vector<std::string>& args);

// A plain TCP connection to 127.0.0.1.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  bool connected() const { return fd_ >= 0; }
  // False once the peer has closed.
  bool send(const std::string& bytes);
  // Reads until `text` has arrived or the peer closed (at most 10 s).
  std::string read_until(const std::string& text);
  // Reads one whole reply with a Content-Length.
  std::string read_reply();
  // Reads until the peer closes; false if it did not within 10 s.
  bool wait_closed();

 private:
  int fd_ = -1;
  std::string pending_;
};

// A request head for raw sends.
std::string raw_request(const std::string& method, const std::string& target,
                        const std::vector<std::string>& headers = {});

}  // namespace quorvexia::app::web_api::test

namespace quorvexia::app::web_api::test {

template <typename Pred>
WebApiStatus wait_status(WebApiServer& server, Pred pred) {
  auto status = server.status_watch();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    auto value = status.borrow_and_mark_seen();
    if (pred(value) || std::chrono::steady_clock::now() > deadline) return value;
    wait_status_change(status);
  }
}

}  // namespace quorvexia::app::web_api::test
