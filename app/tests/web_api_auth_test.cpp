// Bearer tokens and the readiness gate on loopback with curl as the client:
// which Authorization values pass, the grace of a freshly paired token and
// its end by time or revocation, the token-seen throttle, the readiness
// report and the order of the two gates. Clocks are injected; nothing waits
// for time to pass.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/auth/sha256.hpp"
#include "app/auth/token.hpp"
#include "app/host/web_api_host.hpp"
#include "app/tests/web_api_support.hpp"
#include "app/web_api/auth.hpp"
#include "app/web_api/server.hpp"
#include "engine/json/value.hpp"

namespace web_api_auth_test {

namespace web_api = quorvexia::app::web_api;
namespace auth = quorvexia::app::auth;
namespace json = quorvexia::engine::json;
using web_api::test::curl;
using web_api::test::TestServer;
using namespace std::chrono_literals;

// A monotonic clock the test moves by hand.
struct FakeClock {
  std::shared_ptr<std::atomic<std::chrono::steady_clock::rep>> ticks =
      std::make_shared<std::atomic<std::chrono::steady_clock::rep>>(
          std::chrono::steady_clock::duration(1h).count());
  web_api::MonotonicClock clock() const {
    return [t = ticks] { return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(t->load())); };
  }
  std::chrono::steady_clock::time_point now() const { return clock()(); }
  void advance(std::chrono::steady_clock::duration d) { *ticks += d.count(); }
};

web_api::TokenEntry device(const std::string& name, const std::string& token) {
  return web_api::TokenEntry{name, auth::sha256(token)};
}

std::pair<web_api::WebApiServer, web_api::ServerChannels> channels(web_api::AuthState state, bool no_auth,
                                                                    const FakeClock& clock,
                                                                    bool enabled = true) {
  auto wake = std::make_shared<const std::function<void()>>([] {});
  auto pair = web_api::WebApiServer::with_channels(web_api::CallbackFrontend{wake},
                                                   {0, enabled, false, no_auth}, std::move(state));
  pair.second.clock = clock.clock();
  return pair;
}

std::vector<std::string> with_token(const std::string& token, std::string url) {
  return {"-H", "Authorization: Bearer " + token, std::move(url)};
}

std::vector<web_api::TokenSeen> drain_seen(web_api::WebApiServer& server) {
  std::vector<web_api::TokenSeen> seen;
  while (auto event = server.events().try_recv()) {
    if (auto* s = std::get_if<web_api::TokenSeen>(&*event)) seen.push_back(*s);
  }
  return seen;
}

json::Value parsed(const std::string& text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value{};
}

// ---- stored digests -------------------------------------------------------------

TEST(WebApiAuth, OnlyWholeHexDigestsOfSixtyFourDigitsDecode) {
  const auto digest = auth::sha256("token");
  const std::string hex = auth::to_hex(digest.data(), digest.size());
  std::string upper = hex;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string non_hex = hex;
  non_hex[17] = 'g';
  struct Case {
    std::string text;
    bool decodes;
  };
  const Case cases[] = {{hex, true},         {upper, true},          {hex.substr(1), false},
                        {hex + "0", false},  {non_hex, false},       {"", false},
                        {std::string(62, '0') + "+1", false}};
  for (const Case& c : cases) {
    const auto decoded = web_api::decode_digest_hex(c.text);
    EXPECT_EQ(decoded.has_value(), c.decodes) << c.text;
    if (decoded) {
      EXPECT_EQ(*decoded, digest);
    }
  }
  std::array<std::uint8_t, 32> leading{};
  leading[0] = 0x0a;
  EXPECT_EQ(auth::to_hex(leading.data(), leading.size()).substr(0, 4), "0a00");
}

// ---- the bearer-token gate ---------------------------------------------------------

TEST(WebApiAuth, AuthorizationValuesAsTheGateReadsThem) {
  FakeClock clock;
  const std::string token = *auth::generate_token();
  web_api::AuthState state;
  state.device_tokens = {device("other", "x"), device("phone", token)};
  TestServer t(channels(state, false, clock), web_api::test::open_after_gates());
  t.wait_listening();
  struct Case {
    std::vector<std::string> headers;
    bool passes;
  };
  const Case cases[] = {
      {{}, false},
      {{"Authorization: bearer " + token}, false},
      {{"Authorization: Bearer"}, false},
      {{"Authorization: Bearer " + token + "\xC3\xA9"}, false},
      {{"Authorization: Basic " + token}, false},
      {{"Authorization: Bearer wrong"}, false},
      {{"Authorization: Bearer " + token}, true},
      {{"Authorization: Bearer \t" + token + "  "}, true},
      // The first header counts.
      {{"Authorization: Bearer wrong", "Authorization: Bearer " + token}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (const auto& h : c.headers) args.insert(args.end(), {"-H", h});
    args.push_back(t.url("/api/v1/product"));
    const auto reply = curl(args);
    const std::string label = c.headers.empty() ? "no header" : c.headers.front();
    if (c.passes) {
      EXPECT_EQ(reply.status, 200) << label;
    } else {
      EXPECT_EQ(reply.status, 401) << label;
      EXPECT_EQ(reply.header("www-authenticate"), "Bearer") << label;
      EXPECT_NE(reply.body.find(R"("detail":"missing or invalid bearer token")"), std::string::npos) << label;
    }
  }
}

TEST(WebApiAuth, ADeviceWithAMalformedStoredDigestNeverAuthenticatesTheOthersDo) {
  // What the host builds from the preferences.
  quorvexia::app::WebApiPrefs prefs;
  const std::string good = *auth::generate_token();
  const std::string bad = *auth::generate_token();
  const auto bad_hex = auth::hash_hex(bad);
  prefs.paired_devices = {{"short", bad_hex.substr(1)}, {"long", bad_hex + "a"}, {"good", auth::hash_hex(good)}};
  const auto state = quorvexia::app::WebApiHost::auth_state_for(prefs);
  ASSERT_EQ(state.device_tokens.size(), 1u);
  EXPECT_EQ(state.device_tokens.front().name, "good");
  FakeClock clock;
  auto [tx, rx] = web_api::watch<std::shared_ptr<const web_api::AuthState>>(
      std::make_shared<const web_api::AuthState>(state));
  web_api::AuthRuntime runtime(rx, false, clock.clock());
  EXPECT_TRUE(runtime.verify_token_hash(good));
  EXPECT_FALSE(runtime.verify_token_hash(bad));
}

// ---- grace and revocation ------------------------------------------------------------

TEST(WebApiAuth, APairedTokenWorksBeforeThePushForAMinuteAndARevocationEndsItAtOnce) {
  FakeClock clock;
  web_api::AuthState state;
  state.pairing_code = web_api::PairingCode{"123456", clock.now() + 120s};
  auto [tx, rx] = web_api::watch<std::shared_ptr<const web_api::AuthState>>(
      std::make_shared<const web_api::AuthState>(state));
  web_api::AuthRuntime runtime(rx, false, clock.clock());

  const auto first = std::get<web_api::Paired>(runtime.try_pair_from_ip("123456", "10.0.0.2"));
  EXPECT_EQ(first.token.size(), 43u);
  EXPECT_EQ(first.token_sha256_hex, auth::hash_hex(first.token));
  EXPECT_TRUE(runtime.verify_token_hash(first.token));
  clock.advance(59s);
  EXPECT_TRUE(runtime.verify_token_hash(first.token));
  clock.advance(1s);
  EXPECT_FALSE(runtime.verify_token_hash(first.token)) << "still unpushed 60 s later";
  // The host pushes it: it works again, for good.
  state.device_tokens = {device("phone", first.token)};
  state.pairing_code.reset();
  tx.send(std::make_shared<const web_api::AuthState>(state));
  clock.advance(10min);
  EXPECT_TRUE(runtime.verify_token_hash(first.token));
  state.pairing_code = web_api::PairingCode{"654321", clock.now() + 120s};
  tx.send(std::make_shared<const web_api::AuthState>(state));

  // A second device pairs; the host removes devices before pushing it.
  const auto second = std::get<web_api::Paired>(runtime.try_pair_from_ip("654321", "10.0.0.3"));
  EXPECT_TRUE(runtime.verify_token_hash(second.token));
  state.device_tokens.clear();
  state.pairing_code.reset();
  state.auth_generation = 1;
  tx.send(std::make_shared<const web_api::AuthState>(state));
  EXPECT_FALSE(runtime.verify_token_hash(second.token)) << "a revocation ends the grace at once";
  EXPECT_FALSE(runtime.verify_token_hash(first.token));
}

TEST(WebApiAuth, TokenSeenIsReportedOncePerMinutePerIdentity) {
  FakeClock clock;
  const std::string token = *auth::generate_token();
  web_api::AuthState state;
  state.device_tokens = {device("phone", token)};
  TestServer t(channels(state, false, clock), web_api::test::open_after_gates());
  t.wait_listening();
  EXPECT_EQ(curl(with_token(token, t.url("/api/v1/product"))).status, 200);
  clock.advance(59s);
  EXPECT_EQ(curl(with_token(token, t.url("/api/v1/product"))).status, 200);
  auto seen = drain_seen(t.server);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.front().token_sha256_hex, auth::hash_hex(token));
  clock.advance(1s);
  EXPECT_EQ(curl(with_token(token, t.url("/api/v1/product"))).status, 200);
  EXPECT_EQ(drain_seen(t.server).size(), 1u);
  // A refused token is not reported.
  EXPECT_EQ(curl(with_token("wrong", t.url("/api/v1/product"))).status, 401);
  EXPECT_TRUE(drain_seen(t.server).empty());
}

TEST(WebApiAuth, WithoutAuthenticationEveryRequestPassesAsTheAnonymousIdentity) {
  FakeClock clock;
  TestServer t(channels({}, true, clock), web_api::test::open_after_gates());
  t.wait_listening();
  EXPECT_EQ(curl({t.url("/api/v1/product")}).status, 200);
  EXPECT_EQ(curl(with_token("wrong", t.url("/api/v1/product"))).status, 200);
  EXPECT_EQ(curl({"-H", "Authorization: Bearer \xC3\xA9", t.url("/api/v1/product")}).status, 200);
  auto seen = drain_seen(t.server);
  ASSERT_EQ(seen.size(), 1u);
  const auto anonymous = web_api::anonymous_identity();
  EXPECT_EQ(seen.front().token_sha256_hex, auth::to_hex(anonymous.data(), anonymous.size()));
  clock.advance(60s);
  EXPECT_EQ(curl({t.url("/api/v1/product")}).status, 200);
  EXPECT_EQ(drain_seen(t.server).size(), 1u);
}

TEST(WebApiAuth, WithoutAuthenticationTheListenerStaysOffTheNetwork) {
  FakeClock clock;
  auto pair = web_api::WebApiServer::with_channels(
      web_api::callback_frontend([] {}), {0, true, true, true}, web_api::AuthState{});
  TestServer t(std::move(pair), &web_api::listener_router);
  const auto status = web_api::test::wait_status(
      t.server, [](const auto& s) { return !std::holds_alternative<web_api::Disabled>(s); });
  ASSERT_TRUE(std::holds_alternative<web_api::Failed>(status));
  EXPECT_EQ(std::get<web_api::Failed>(status).text,
            "--web-no-auth needs allow_lan off; refusing to serve without authentication on the network");
  // Loopback only: it serves.
  t.server.set_config({0, true, false, true});
  t.wait_listening();
  EXPECT_EQ(curl({t.url("/api/v1/ready")}).status, 503);
}

// ---- readiness -------------------------------------------------------------------------

TEST(WebApiReadiness, TheGateComesAfterTheTokenAndTheReportTellsHowTheProjectWasChosen) {
  FakeClock clock;
  const std::string token = *auth::generate_token();
  web_api::AuthState state;
  state.device_tokens = {device("ci", token)};
  TestServer t(channels(state, false, clock), &web_api::listener_router);
  t.wait_listening();

  const auto guarded = curl(with_token(token, t.url("/api/v1/project/clips")));
  EXPECT_EQ(guarded.status, 503);
  EXPECT_NE(guarded.body.find(R"("detail":"The initial project is still being applied; wait for /api/v1/ready")"),
            std::string::npos)
      << guarded.body;
  EXPECT_NE(guarded.body.find(R"("type":"/errors/server_not_ready")"), std::string::npos) << guarded.body;
  EXPECT_EQ(curl({t.url("/api/v1/project/clips")}).status, 401) << "authentication first";
  EXPECT_EQ(curl({t.url("/api/v1/ready")}).status, 401);

  const auto before = curl(with_token(token, t.url("/api/v1/ready")));
  EXPECT_EQ(before.status, 503);
  EXPECT_EQ(before.header("content-type"), "application/json");
  EXPECT_EQ(parsed(before.body),
            parsed(R"({"ready":false,"startup":{"outcome":"default","requested_path":null,"error":null}})"));

  t.server.set_startup_report({"/home/u/show.quor", "file not found", quorvexia::app::startup::StartupOutcome::Fallback});
  const auto fallback = curl(with_token(token, t.url("/api/v1/ready")));
  EXPECT_EQ(fallback.status, 503);
  EXPECT_EQ(parsed(fallback.body), parsed(R"({"ready":false,"startup":{"outcome":"fallback",)"
                                          R"("requested_path":"/home/u/show.quor","error":"file not found"}})"));

  t.server.mark_ready();
  const auto ready = curl(with_token(token, t.url("/api/v1/ready")));
  EXPECT_EQ(ready.status, 200);
  EXPECT_EQ(parsed(ready.body), parsed(R"({"ready":true,"startup":{"outcome":"fallback",)"
                                       R"("requested_path":"/home/u/show.quor","error":"file not found"}})"));
  EXPECT_NE(curl(with_token(token, t.url("/api/v1/project/clips"))).status, 503);

  t.server.set_startup_report({"/home/u/show.quor", std::nullopt, quorvexia::app::startup::StartupOutcome::Loaded});
  const auto after = curl(with_token(token, t.url("/api/v1/ready")));
  EXPECT_EQ(after.status, 200);
  EXPECT_EQ(parsed(after.body), parsed(R"({"ready":true,"startup":{"outcome":"loaded",)"
                                       R"("requested_path":"/home/u/show.quor","error":null}})"));
}

TEST(WebApiReadiness, MarkingReadyWhileTheApiIsOffChangesNothing) {
  FakeClock clock;
  TestServer t(channels({}, true, clock, false), &web_api::listener_router);
  t.server.mark_ready();
  t.server.set_config({0, true, false, true});
  t.wait_listening();
  EXPECT_EQ(curl({t.url("/api/v1/ready")}).status, 503);
  EXPECT_EQ(curl({t.url("/api/v1/project/clips")}).status, 503);
  t.server.mark_ready();
  EXPECT_EQ(curl({t.url("/api/v1/ready")}).status, 200);
}

}  // namespace web_api_auth_test
