// The feedback sender against a plain HTTP server of the test's own on
// 127.0.0.1: the outcome of each answer, the request it sends, one report at
// a time, and a service that is not configured.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/feedback/sender.hpp"
#include "engine/json/writer.hpp"
#include "engine/util/channel.hpp"
#include "engine/util/log.hpp"
#include "telemetry/lifecycle_log.hpp"

namespace feedback_sender_test {

using namespace quorvexia::app::feedback;
namespace engine = quorvexia::engine;
namespace json = quorvexia::engine::json;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Reads one request per connection, hands it to the test and answers with
// what the test sends; with no answer sent it keeps silent until it ends.
class LoopbackServer {
 public:
  LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(listener_, 4);
    auto [req_tx, req_rx] = engine::make_channel<std::string>();
    auto [ans_tx, ans_rx] = engine::make_channel<std::string>();
    requests = std::move(req_rx);
    answers_.emplace(std::move(ans_tx));
    thread_ = std::jthread([this, req_tx = std::move(req_tx), ans_rx = std::move(ans_rx)]() mutable {
      while (true) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        std::string request = read_request(fd);
        (void)req_tx.send(request);
        auto answer = ans_rx.receive();
        if (answer) (void)::write(fd, answer->data(), answer->size());
        ::close(fd);
        if (!answer) return;
      }
    });
  }
  ~LoopbackServer() {
    answers_.reset();
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/v2"; }
  void answer(int status, const std::string& body) {
    (void)answers_->send("HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  }
  // The next request as received, head and body.
  std::string next_request() { return requests.receive().value_or(""); }

  engine::Receiver<std::string> requests{engine::make_channel<std::string>().second};

 private:
  static std::string read_request(int fd) {
    std::string in;
    char buf[4096];
    while (true) {
      const auto head_end = in.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        const auto at = in.find("Content-Length: ");
        const std::size_t length = at == std::string::npos ? 0 : std::stoul(in.substr(at + 16));
        if (in.size() >= head_end + 4 + length) return in;
      }
      const auto n = ::read(fd, buf, sizeof(buf));
      if (n <= 0) return in;
      in.append(buf, static_cast<std::size_t>(n));
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::optional<engine::Sender<std::string>> answers_;
  std::jthread thread_;
};

json::Value payload(const std::string& message) {
  return json::Object{{"message", message}, {"nested", json::Object{{"a", 1}}}};
}

TEST(FeedbackSender, EachAnswerHasItsOutcome) {
  struct Case {
    int status;
    std::string body;
    FeedbackResult expected;
  };
  const std::vector<Case> cases{
      {201, "", Success{}},
      {200, "ok", Success{}},
      {202, "", NetworkError{"Server is temporarily unavailable"}},
      {503, "down", NetworkError{"Server is temporarily unavailable"}},
      {429, "slow down", RateLimited{}},
      {422, "B", ValidationError{"Server rejected the request (422): B"}},
  };
  auto client = make_http_client(std::chrono::seconds(15));
  for (const auto& c : cases) {
    LoopbackServer server;
    FeedbackResult result;
    std::jthread sender([&] { result = send_feedback({server.base_url(), kKey}, *client, payload("hi")); });
    const std::string request = server.next_request();
    server.answer(c.status, c.body);
    sender.join();
    EXPECT_EQ(result.index(), c.expected.index()) << c.status;
    if (auto* v = std::get_if<ValidationError>(&result)) {
      EXPECT_EQ(v->message, std::get<ValidationError>(c.expected).message);
    }
    if (auto* n = std::get_if<NetworkError>(&result)) {
      EXPECT_EQ(n->message, std::get<NetworkError>(c.expected).message);
    }
    // The request itself.
    EXPECT_TRUE(request.starts_with("POST /api/v2/feedback HTTP/1.1\r\n")) << request;
    EXPECT_NE(request.find(std::string("X-API-Key: ") + kKey + "\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("Content-Type: application/json; charset=utf-8\r\n"), std::string::npos) << request;
    EXPECT_TRUE(request.ends_with("\r\n\r\n{\n  \"message\": \"hi\",\n  \"nested\": {\n    \"a\": 1\n  }\n}")) << request;
  }
}

TEST(FeedbackSender, FailedConnectionsAreNetworkErrors) {
  // A port nobody listens on: bound, then released.
  int port = 0;
  {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    ::close(fd);
  }
  auto client = make_http_client(std::chrono::seconds(15));
  const auto refused =
      send_feedback({"http://127.0.0.1:" + std::to_string(port) + "/api/v2", kKey}, *client, payload("x"));
  ASSERT_TRUE(std::holds_alternative<NetworkError>(refused));
  EXPECT_EQ(std::get<NetworkError>(refused).message, "No network connection");
  const auto refused_tls =
      send_feedback({"https://127.0.0.1:" + std::to_string(port) + "/api/v2", kKey}, *client, payload("x"));
  ASSERT_TRUE(std::holds_alternative<NetworkError>(refused_tls));
  EXPECT_EQ(std::get<NetworkError>(refused_tls).message, "No network connection");
  const auto other = send_feedback({"ftp://127.0.0.1/api/v2", kKey}, *client, payload("x"));
  ASSERT_TRUE(std::holds_alternative<NetworkError>(other));
  EXPECT_EQ(std::get<NetworkError>(other).message, "unsupported address: ftp://127.0.0.1/api/v2/feedback");

  // A server that never answers: the client's own time-out, set short here.
  LoopbackServer silent;
  auto impatient = make_http_client(std::chrono::milliseconds(200));
  const auto timed_out = send_feedback({silent.base_url(), kKey}, *impatient, payload("x"));
  ASSERT_TRUE(std::holds_alternative<NetworkError>(timed_out));
  EXPECT_NE(std::get<NetworkError>(timed_out).message, "No network connection");
  EXPECT_FALSE(std::get<NetworkError>(timed_out).message.empty());
  EXPECT_FALSE(silent.next_request().empty());
}

class CountingClient final : public HttpClient {
 public:
  std::expected<HttpResponse, HttpFailure> post(const HttpRequest&) override {
    ++posts;
    return HttpResponse{201, ""};
  }
  std::atomic<int> posts{0};
};

FeedbackResult wait_for_result(FeedbackManager& manager) {
  while (true) {
    if (auto r = manager.poll()) return *r;
    std::this_thread::yield();
  }
}

TEST(FeedbackSender, WithoutAddressOrKeyNothingIsSentAndTheKeyIsNeverLogged) {
  auto ring = std::make_shared<quorvexia::telemetry::LifecycleLog>();
  engine::log::set_output(ring);
  ::testing::internal::CaptureStderr();
  for (const FeedbackSettings& settings : {FeedbackSettings{}, FeedbackSettings{"http://127.0.0.1:9/api/v2", ""},
                                           FeedbackSettings{"", kKey}}) {
    auto counting = std::make_shared<CountingClient>();
    auto worker = spawn_feedback_worker(settings, counting);
    ASSERT_TRUE(worker.has_value());
    worker->manager.submit(payload("x"));
    const auto result = wait_for_result(worker->manager);
    ASSERT_TRUE(std::holds_alternative<NetworkError>(result));
    EXPECT_EQ(std::get<NetworkError>(result).message, "Feedback service is not configured");
    EXPECT_EQ(counting->posts, 0);
  }
  {
    LoopbackServer server;
    auto worker = spawn_feedback_worker({server.base_url(), kKey}, make_http_client(std::chrono::seconds(15)));
    ASSERT_TRUE(worker.has_value());
    worker->manager.submit(payload("x"));
    server.next_request();
    server.answer(422, "bad");
    EXPECT_TRUE(std::holds_alternative<ValidationError>(wait_for_result(worker->manager)));
  }
  ::testing::internal::GetCapturedStderr();
  engine::log::set_output(nullptr);
  const std::string logged = ring->snapshot();
  EXPECT_NE(logged.find("Feedback error 422: bad"), std::string::npos) << logged;
  EXPECT_EQ(logged.find(kKey), std::string::npos);
}

TEST(FeedbackSender, OneReportTravelsAtATimeAndClosingLetsTheWorkerFinish) {
  LoopbackServer server;
  auto worker = spawn_feedback_worker({server.base_url(), kKey}, make_http_client(std::chrono::seconds(15)));
  ASSERT_TRUE(worker.has_value());
  auto& manager = worker->manager;
  manager.submit(payload("first"));
  EXPECT_NE(server.next_request().find("\"first\""), std::string::npos);
  manager.submit(payload("second"));  // in flight: dropped
  EXPECT_TRUE(manager.in_flight());
  server.answer(201, "");
  EXPECT_TRUE(std::holds_alternative<Success>(wait_for_result(manager)));
  EXPECT_FALSE(manager.in_flight());
  manager.submit(payload("third"));
  EXPECT_NE(server.next_request().find("\"third\""), std::string::npos);  // not "second"

  // Closed mid-request: the worker finishes the request, then ends.
  { FeedbackManager gone = std::move(worker->manager); }
  server.answer(201, "");
  worker->thread.join();
  EXPECT_FALSE(worker->thread.joinable());
}

}  // namespace feedback_sender_test
