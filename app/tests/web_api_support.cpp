// Loopback server, curl client and raw socket for the web API's tests.

#include "app/tests/web_api_support.hpp"

#include "app/web_api/auth.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "app/web_api/routes/route.hpp"
#include "app/web_api/static_files.hpp"

namespace quorvexia::app::web_api::test {

namespace {

struct Signal {
  std::mutex mutex;
  std::condition_variable cv;
  bool fired = false;
};

// Blocks until `arm` has called its callback, at most 10 s.
template <typename Arm>
bool wait_for(Arm arm) {
  auto signal = std::make_shared<Signal>();
  arm([signal] {
    std::lock_guard lock(signal->mutex);
    signal->fired = true;
    signal->cv.notify_all();
  });
  std::unique_lock lock(signal->mutex);
  return signal->cv.wait_for(lock, std::chrono::seconds(10), [&] { return signal->fired; });
}

std::string lower(std::string s) {
  std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string run_capture(const std::vector<std::string>& argv) {
  // Built before the fork: the child of a threaded process must not
  // allocate (another thread may hold the allocator's lock).
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[1], 1);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  std::string out;
  char buffer[65536];
  for (;;) {
    const auto n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

}  // namespace

WebApiStatus wait_status_change(WatchReceiver<WebApiStatus>& status) {
  wait_for([&](auto fire) { status.on_change(fire); });
  return status.borrow_and_mark_seen();
}

bool wait_closed(WatchReceiver<WebApiStatus>& status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!status.closed()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    wait_for([&](auto fire) { status.on_change(fire); });
    status.borrow_and_mark_seen();
  }
  return true;
}

RouterFactory open_router() {
  return [](ApiState state, bool) {
    const Gate pass = [](const ApiState&, const Request&) -> std::optional<Response> { return std::nullopt; };
    return std::make_shared<const Router>(std::move(state), routes::registration_list(),
                                          RouteGates{pass, pass}, web_ui_assets());
  };
}

RouterFactory open_after_gates() {
  return [](ApiState state, bool) {
    const Gate pass = [](const ApiState&, const Request&) -> std::optional<Response> { return std::nullopt; };
    return std::make_shared<const Router>(std::move(state), routes::registration_list(),
                                          RouteGates{&require_auth, pass}, web_ui_assets());
  };
}

namespace {
std::pair<WebApiServer, ServerChannels> make_pair(WebApiConfig config, ListenerLimits limits) {
  auto wake = std::make_shared<const std::function<void()>>([] {});
  auto pair = WebApiServer::with_channels(CallbackFrontend{wake}, config, AuthState{});
  pair.second.limits = limits;
  return pair;
}
}  // namespace

TestServer::TestServer(RouterFactory router, ListenerLimits limits, WebApiConfig config)
    : TestServer(make_pair(config, limits), std::move(router)) {}

TestServer::TestServer(std::pair<WebApiServer, ServerChannels> pair, RouterFactory router)
    : server(std::move(pair.first)), status(server.status_watch()) {
  spawn(std::move(pair.second), std::move(router));
}

SocketAddress TestServer::wait_listening() {
  const auto s =
      wait_status(server, [](const WebApiStatus& v) { return std::holds_alternative<Listening>(v); });
  const auto* listening = std::get_if<Listening>(&s);
  if (!listening) return {};
  port = listening->address.port;
  return listening->address;
}

std::string TestServer::url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(port) + target;
}

std::optional<std::string> HttpReply::header(const std::string& name) const {
  const auto it = headers.find(lower(name));
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

HttpReply curl(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"curl", "-s", "-i", "--max-time", "30", "--noproxy", "*"};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string raw = run_capture(argv);
  HttpReply reply;
  std::size_t at = 0;
  // Skip interim replies ("100 Continue").
  for (;;) {
    const auto end = raw.find("\r\n\r\n", at);
    if (end == std::string::npos) return reply;
    const std::string head = raw.substr(at, end - at);
    at = end + 4;
    const auto space = head.find(' ');
    reply.status = space == std::string::npos ? 0 : std::atoi(head.c_str() + space + 1);
    if (reply.status >= 200) {
      std::size_t line = head.find("\r\n");
      while (line != std::string::npos) {
        const auto next = head.find("\r\n", line + 2);
        const std::string field =
            head.substr(line + 2, next == std::string::npos ? std::string::npos : next - line - 2);
        const auto colon = field.find(':');
        if (colon != std::string::npos) {
          std::string value = field.substr(colon + 1);
          value.erase(0, value.find_first_not_of(' '));
          reply.headers.emplace(lower(field.substr(0, colon)), value);
        }
        line = next;
      }
      break;
    }
  }
  reply.body = raw.substr(at);
  return reply;
}

RawClient::RawClient(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  timeval timeout{10, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawClient::~RawClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawClient::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string RawClient::read_until(const std::string& text) {
  char buffer[4096];
  while (pending_.find(text) == std::string::npos) {
    const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
  return std::exchange(pending_, {});
}

std::string RawClient::read_reply() {
  std::string head = read_until("\r\n\r\n");
  const auto end = head.find("\r\n\r\n");
  if (end == std::string::npos) return head;
  std::string rest = head.substr(end + 4);
  head.resize(end + 4);
  std::size_t length = 0;
  const auto lowered = lower(head);
  if (const auto at = lowered.find("content-length:"); at != std::string::npos) {
    length = static_cast<std::size_t>(std::atoll(lowered.c_str() + at + 15));
  }
  char buffer[4096];
  while (rest.size() < length) {
    const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    rest.append(buffer, static_cast<std::size_t>(n));
  }
  pending_ = rest.substr(std::min(length, rest.size()));
  rest.resize(std::min(length, rest.size()));
  return head + rest;
}

bool RawClient::wait_closed() {
  char buffer[4096];
  for (;;) {
    const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n == 0) return true;
    if (n < 0) return errno == ECONNRESET;
  }
}

std::string raw_request(const std::string& method, const std::string& target,
                        const std::vector<std::string>& headers) {
  std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (const auto& h : headers) text += h + "\r\n";
  return text + "\r\n";
}

}  // namespace quorvexia::app::web_api::test
