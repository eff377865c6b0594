// Pairing on loopback with curl: the one-time code under per-address and
// total limits, the token and the host's event on success, the code's end
// by use or expiry, and the refusals that count as no attempt. Clients
// from different addresses come from other loopback addresses; the clock is
// injected.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/auth/sha256.hpp"
#include "app/tests/web_api_support.hpp"
#include "app/web_api/auth.hpp"
#include "app/web_api/server.hpp"
#include "engine/tests/log_capture.hpp"

namespace web_api_pairing_test {

namespace web_api = quorvexia::app::web_api;
namespace auth = quorvexia::app::auth;
using quorvexia::engine::test::LogCapture;
using web_api::test::curl;
using web_api::test::HttpReply;
using web_api::test::TestServer;
using namespace std::chrono_literals;
namespace log = quorvexia::engine::log;

struct FakeClock {
  std::shared_ptr<std::atomic<std::chrono::steady_clock::rep>> ticks =
      std::make_shared<std::atomic<std::chrono::steady_clock::rep>>(std::chrono::steady_clock::duration(1h).count());
  web_api::MonotonicClock clock() const {
    return [t = ticks] { return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(t->load())); };
  }
  std::chrono::steady_clock::time_point now() const { return clock()(); }
  void advance(std::chrono::steady_clock::duration d) { *ticks += d.count(); }
};

struct PairingServer {
  explicit PairingServer(const FakeClock& clock, bool no_auth = false)
      : wakes(std::make_shared<std::atomic<int>>(0)), t(make(clock, no_auth, wakes)) {
    t.wait_listening();
  }
  std::shared_ptr<std::atomic<int>> wakes;
  TestServer t;

  static TestServer make(const FakeClock& clock, bool no_auth, std::shared_ptr<std::atomic<int>> wakes) {
    web_api::AuthState state;
    state.pairing_code = web_api::PairingCode{"123456", clock.now() + 120s};
    auto pair = web_api::WebApiServer::with_channels(web_api::callback_frontend([wakes] { ++*wakes; }),
                                                     {0, true, false, no_auth}, std::move(state));
    pair.second.clock = clock.clock();
    return TestServer(std::move(pair), &web_api::listener_router);
  }

  // POST "/api/v1/pair" from `from` (a loopback address).
  HttpReply pair(const std::string& body, const std::string& from = "127.0.0.1",
                 const std::string& type = "application/json") {
    return curl({"--interface", from, "-X", "POST", "-H", "Content-Type: " + type, "--data-binary", body,
                 t.url("/api/v1/pair")});
  }
};

std::string code_body(const std::string& code, const std::string& name = "phone") {
  return R"({"code":")" + code + R"(","name":")" + name + R"("})";
}

std::vector<std::string> pairing_lines(const LogCapture& log) {
  std::vector<std::string> lines;
  for (const auto& r : log.records()) {
    if (r.message.starts_with("web API pairing: ")) lines.push_back(r.message);
  }
  return lines;
}

constexpr std::string_view kInvalid = R"("type":"/errors/invalid_code")";

TEST(WebApiPairing, ACodeIsSixDigitsWithLeadingZeros) {
  EXPECT_EQ(web_api::PairingCode::digits_of(42), "000042");
  EXPECT_EQ(web_api::PairingCode::digits_of(3'000'042), "000042");
  EXPECT_EQ(web_api::PairingCode::digits_of(4'294'967'295u), "967295");
  const auto now = std::chrono::steady_clock::now();
  const auto code = web_api::PairingCode::generate(now);
  ASSERT_TRUE(code);
  EXPECT_EQ(code->digits.size(), 6u);
  EXPECT_EQ(code->expires_at, now + 120s);
}

TEST(WebApiPairing, AnAddressIsLockedOutAfterFiveFailuresWhileAnotherStillPairs) {
  LogCapture log;
  FakeClock clock;
  PairingServer s(clock);
  // Refused before the code is looked at: no attempt counted.
  EXPECT_EQ(s.pair(R"({"code":123456,"name":"x"})").status, 400);
  EXPECT_EQ(s.pair(R"({"code":"123456"})").status, 400);
  EXPECT_EQ(s.pair(code_body("123456"), "127.0.0.1", "text/plain").status, 400);
  EXPECT_TRUE(pairing_lines(log).empty());

  for (const std::string wrong : {"000000", " 123456", "12345", "1234567", "654321"}) {
    const auto reply = s.pair(code_body(wrong));
    EXPECT_EQ(reply.status, 401) << wrong;
    EXPECT_NE(reply.body.find(kInvalid), std::string::npos) << reply.body;
  }
  const std::vector<std::string> expected{
      "web API pairing: failed attempt 1/5", "web API pairing: failed attempt 2/5",
      "web API pairing: failed attempt 3/5", "web API pairing: failed attempt 4/5",
      "web API pairing: source locked after 5 failed attempts"};
  EXPECT_EQ(pairing_lines(log), expected);
  // Locked out: even the right code, and nothing logged.
  const auto locked = s.pair(code_body("123456"));
  EXPECT_EQ(locked.status, 401);
  EXPECT_EQ(pairing_lines(log).size(), 5u);

  // Another address pairs, before the server is ready and without a token.
  const int wakes_before = *s.wakes;
  const auto paired = s.pair(code_body("123456", "Kitchen tablet"), "127.0.0.2");
  ASSERT_EQ(paired.status, 200) << paired.body;
  ASSERT_EQ(paired.body.size(), std::string(R"({"token":""})").size() + 43) << paired.body;
  const std::string token = paired.body.substr(10, 43);
  EXPECT_EQ(paired.body, R"({"token":")" + token + R"("})");
  const auto event = s.t.server.events().try_recv();
  ASSERT_TRUE(event);
  const auto* device = std::get_if<web_api::DevicePaired>(&*event);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->name, "Kitchen tablet");
  EXPECT_EQ(device->token_sha256_hex, auth::hash_hex(token));
  EXPECT_GT(*s.wakes, wakes_before);
  for (const auto& r : log.records()) EXPECT_EQ(r.message.find(token), std::string::npos) << r.message;

  // The token works at once; the code is spent for everyone.
  EXPECT_EQ(curl({"-H", "Authorization: Bearer " + token, s.t.url("/api/v1/ready")}).status, 503);
  EXPECT_EQ(curl({s.t.url("/api/v1/ready")}).status, 401);
  for (const std::string from : {"127.0.0.1", "127.0.0.2", "127.0.0.3"}) {
    EXPECT_EQ(s.pair(code_body("123456"), from).status, 401) << from;
  }
}

TEST(WebApiPairing, AnExpiredCodeIsRefusedAndCountsNothing) {
  LogCapture log;
  FakeClock clock;
  PairingServer s(clock);
  clock.advance(120s);
  EXPECT_EQ(s.pair(code_body("123456")).status, 200) << "valid up to its last instant";
  PairingServer late(clock);
  clock.advance(121s);
  EXPECT_EQ(late.pair(code_body("123456")).status, 401);
  EXPECT_EQ(late.pair(code_body("999999")).status, 401);
  EXPECT_TRUE(pairing_lines(log).empty());
}

TEST(WebApiPairing, WithoutAuthenticationPairingHandsOutNoToken) {
  FakeClock clock;
  PairingServer s(clock, true);
  const auto reply = s.pair(code_body("anything"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, R"({"token":"no-auth"})");
  EXPECT_EQ(s.pair(R"({"code":"1"})").status, 400) << "the body is still read";
  EXPECT_FALSE(s.t.server.events().try_recv());
}

TEST(WebApiPairing, FiftyFailuresInTotalEndTheCodeForEveryone) {
  LogCapture log;
  FakeClock clock;
  web_api::AuthState state;
  state.pairing_code = web_api::PairingCode{"123456", clock.now() + 120s};
  auto [tx, rx] = web_api::watch<std::shared_ptr<const web_api::AuthState>>(
      std::make_shared<const web_api::AuthState>(state));
  web_api::AuthRuntime runtime(rx, false, clock.clock());
  // Ten addresses, five failures each: every one locked, 50 in all. A
  // locked address's further tries are not counted.
  for (int a = 0; a < 10; ++a) {
    const std::string ip = "10.0.0." + std::to_string(a);
    for (int i = 0; i < 6; ++i) {
      EXPECT_TRUE(std::holds_alternative<web_api::InvalidCode>(runtime.try_pair_from_ip("000000", ip)));
    }
  }
  EXPECT_TRUE(log.contains(log::Level::Warn, "web API pairing: active code invalidated after 50 total failed attempts"));
  EXPECT_TRUE(std::holds_alternative<web_api::InvalidCode>(runtime.try_pair_from_ip("123456", "10.0.1.1")));
  EXPECT_TRUE(std::holds_alternative<web_api::InvalidCode>(runtime.try_pair_from_ip("123456", std::nullopt)));

  // A new code starts afresh: its first failure is attempt 1 again.
  state.pairing_code = web_api::PairingCode{"222222", clock.now() + 120s};
  tx.send(std::make_shared<const web_api::AuthState>(state));
  (void)runtime.try_pair_from_ip("000000", "10.0.0.0");
  EXPECT_EQ(log.records().back().message, "web API pairing: failed attempt 1/5");
  EXPECT_TRUE(std::holds_alternative<web_api::Paired>(runtime.try_pair_from_ip("222222", "10.0.0.0")));
}

TEST(WebApiPairing, AFailedRandomSourceKeepsTheCodeUsable) {
  FakeClock clock;
  web_api::AuthState state;
  state.pairing_code = web_api::PairingCode{"123456", clock.now() + 120s};
  auto [tx, rx] = web_api::watch<std::shared_ptr<const web_api::AuthState>>(
      std::make_shared<const web_api::AuthState>(state));
  bool fail = true;
  web_api::AuthRuntime runtime(rx, false, clock.clock(), [&]() -> std::optional<std::string> {
    if (fail) return std::nullopt;
    return std::string(43, 'A');
  });
  EXPECT_TRUE(std::holds_alternative<web_api::TokenGenerationFailed>(runtime.try_pair_from_ip("123456", "10.0.0.1")));
  fail = false;
  EXPECT_TRUE(std::holds_alternative<web_api::Paired>(runtime.try_pair_from_ip("123456", "10.0.0.1")));
}

}  // namespace web_api_pairing_test
