// The web API's listener on loopback with curl as the client: binding as
// the configuration says, the browser checks and stand-in gates, the
// embedded files, body limits, head limits, time-outs and the connection
// limit, and the window routes of a headless instance.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/host/web_api_host.hpp"
#include "app/tests/web_api_support.hpp"
#include "app/web_api/server.hpp"
#include "engine/tests/log_capture.hpp"
#include "engine/tests/temp_dir.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace web_api_server_test {

namespace web_api = quorvexia::app::web_api;
using web_api::test::curl;
using web_api::test::raw_request;
using web_api::test::RawClient;
using web_api::test::TestServer;

std::string problem(int status, const std::string& code, const std::string& title,
                    const std::string& detail) {
  return R"({"detail":")" + detail + R"(","status":)" + std::to_string(status) + R"(,"title":")" + title +
         R"(","type":"/errors/)" + code + R"("})";
}

// A socket holding a loopback port.
struct HeldPort {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  std::uint16_t port = 0;
  HeldPort() {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, 1);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~HeldPort() { ::close(fd); }
};

// ---- serve loop --------------------------------------------------------------

TEST(WebApiServer, DisabledListensNowhereAndEnablingLaterBinds) {
  TestServer t(&web_api::listener_router, {}, {0, false, false, false});
  // The loop reports `Disabled` once it has read the configuration.
  const auto first = web_api::test::wait_status_change(t.status);
  EXPECT_TRUE(std::holds_alternative<web_api::Disabled>(first));
  t.server.set_config({0, true, false, false});
  const auto address = t.wait_listening();
  EXPECT_EQ(address.ip, "127.0.0.1");
  ASSERT_NE(address.port, 0);
  EXPECT_EQ(curl({t.url("/")}).status, 200);
}

TEST(WebApiServer, ATakenPortFailsWithOneWarningUntilTheConfigurationChanges) {
  quorvexia::engine::test::LogCapture log;
  HeldPort held;
  TestServer t(&web_api::listener_router, {}, {held.port, true, false, false});
  const auto status = web_api::test::wait_status(
      t.server, [](const auto& s) { return std::holds_alternative<web_api::Failed>(s); });
  const std::string where = "127.0.0.1:" + std::to_string(held.port);
  ASSERT_TRUE(std::holds_alternative<web_api::Failed>(status));
  EXPECT_EQ(std::get<web_api::Failed>(status).text, "bind " + where + ": Address already in use");
  int warnings = 0;
  for (const auto& r : log.records()) {
    if (r.level == quorvexia::engine::log::Level::Warn) {
      ++warnings;
      EXPECT_EQ(r.logger, "quorvexia::web_api::server");
      EXPECT_EQ(r.message, "web API failed to bind " + where + ": Address already in use");
    }
  }
  EXPECT_EQ(warnings, 1);
  t.server.set_config({0, true, false, false});
  EXPECT_NE(t.wait_listening().port, 0);
}

TEST(WebApiServer, AllowingTheLanRebindsWhileAnOpenConnectionIsStillServed) {
  TestServer t;
  const auto first = t.wait_listening();
  RawClient kept(first.port);
  ASSERT_TRUE(kept.send(raw_request("GET", "/sw.js")));
  EXPECT_NE(kept.read_reply().find("200 OK"), std::string::npos);

  t.server.set_config({first.port, true, true, false});
  const auto status = web_api::test::wait_status(t.server, [](const auto& s) {
    const auto* l = std::get_if<web_api::Listening>(&s);
    return l && l->address.ip == "0.0.0.0";
  });
  ASSERT_TRUE(std::holds_alternative<web_api::Listening>(status));
  EXPECT_EQ(std::get<web_api::Listening>(status).address.port, first.port);
  ASSERT_TRUE(kept.send(raw_request("GET", "/sw.js")));
  EXPECT_NE(kept.read_reply().find("200 OK"), std::string::npos);
  EXPECT_EQ(curl({t.url("/sw.js")}).status, 200);
}

TEST(WebApiServer, DroppingTheHandleEndsTheThread) {
  auto t = std::make_unique<TestServer>();
  const auto port = t->wait_listening().port;
  auto status = t->server.status_watch();
  t.reset();
  EXPECT_TRUE(web_api::test::wait_closed(status));
  RawClient late(port);
  EXPECT_FALSE(late.connected());
}

TEST(WebApiServer, ASnapshotIsPublishedOncePerStateAndNeverWhileOff) {
  auto [server, channels] =
      web_api::WebApiServer::with_channels(web_api::callback_frontend([] {}), {0, true, false, false}, {});
  auto snapshot = channels.snapshot;
  auto state = quorvexia::runtime::PipelineState::make_default();
  state.state_builds = 5;
  server.publish_snapshot(state);
  EXPECT_TRUE(snapshot.has_changed());
  const auto published = snapshot.borrow_and_mark_seen();
  EXPECT_EQ(published->state_builds, 5u);
  server.publish_snapshot(state);
  EXPECT_FALSE(snapshot.has_changed());
  EXPECT_EQ(snapshot.borrow(), published);  // the same shared value, not a new copy

  server.set_config({0, false, false, false});
  state.state_builds = 6;
  server.publish_snapshot(state);
  EXPECT_FALSE(snapshot.has_changed());
}

TEST(WebApiServer, AHeadlessServerHasNoWindowQueues) {
  auto [server, channels] = web_api::WebApiServer::with_channels(web_api::callback_frontend([] {}), {}, {});
  EXPECT_FALSE(channels.api_state(nullptr).ui_requests.has_value());
  EXPECT_FALSE(channels.api_state(nullptr).screenshots.has_value());
  EXPECT_FALSE(server.ui_requests().has_value());
  int repaints = 0;
  auto [windowed, window_channels] =
      web_api::WebApiServer::with_channels(web_api::WindowFrontend{[&] { ++repaints; }}, {}, {});
  EXPECT_TRUE(window_channels.api_state(nullptr).ui_requests.has_value());
  ASSERT_TRUE(windowed.ui_requests().has_value());
  (*window_channels.wake)();
  EXPECT_EQ(repaints, 1);
}

TEST(WebApiServer, TheCommandLinesPortWinsAndTurnsTheApiOn) {
  struct Case {
    bool enabled;
    std::uint16_t prefs_port;
    bool allow_lan;
    std::optional<std::uint16_t> cli_port;
    bool no_auth;
    web_api::WebApiConfig expected;
  };
  const Case cases[] = {
      {false, 9620, true, 9700, false, {9700, true, true, false}},
      {false, 9620, false, std::nullopt, false, {9620, false, false, false}},
      {true, 9621, true, std::nullopt, true, {9621, true, true, true}},
      {true, 9621, false, 0, false, {0, true, false, false}},
  };
  for (const Case& c : cases) {
    quorvexia::app::WebApiPrefs prefs;
    prefs.enabled = c.enabled;
    prefs.port = c.prefs_port;
    prefs.allow_lan = c.allow_lan;
    EXPECT_EQ(quorvexia::app::WebApiHost::config_for(prefs, c.cli_port, c.no_auth), c.expected);
  }
}

// ---- gates and browser checks ----------------------------------------------

TEST(WebApiServer, GatedRoutesRefuseEveryRequestUntilTokensExist) {
  TestServer t;
  t.wait_listening();
  const auto unauthorized = problem(401, "unauthorized", "unauthorized", "missing or invalid bearer token");
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, {"-H", "Authorization: Bearer abc"}}) {
    auto args = extra;
    args.push_back(t.url("/api/v1/product"));
    const auto reply = curl(args);
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.header("content-type"), "application/problem+json");
    EXPECT_EQ(reply.body, unauthorized);
  }
  // The gate comes before the 405 and before readiness.
  EXPECT_EQ(curl({"-X", "DELETE", t.url("/api/v1/project")}).status, 401);
  EXPECT_EQ(curl({t.url("/api/v1/ready")}).status, 401);
  // Public routes pass.
  EXPECT_EQ(curl({t.url("/api/v1/openapi.json")}).status, 200);
  EXPECT_EQ(curl({t.url("/docs")}).status, 200);
}

TEST(WebApiServer, BrowserRequestsMustNameTheMachineAndComeFromItsOwnOrigin) {
  TestServer t;
  t.wait_listening();
  const std::string self = "127.0.0.1:" + std::to_string(t.port);
  struct Case {
    std::vector<std::string> headers;
    std::string path;
    int status;
  };
  const Case cases[] = {
      {{"Host: evil.example"}, "/api/v1/openapi.json", 400},
      {{"Host: evil.example:" + std::to_string(t.port)}, "/api/v1/nope", 400},
      {{"Host: localhost:" + std::to_string(t.port)}, "/api/v1/openapi.json", 200},
      {{"Host: LOCALHOST"}, "/api/v1/openapi.json", 200},
      {{"Host: 192.168.1.20:9620"}, "/api/v1/openapi.json", 200},
      {{"Host: [::1]:9620"}, "/api/v1/openapi.json", 200},
      {{"Origin: http://evil.example"}, "/api/v1/openapi.json", 403},
      {{"Origin: null"}, "/api/v1/openapi.json", 403},
      {{"Origin: http://" + self}, "/api/v1/openapi.json", 200},
      {{"Host: evil.example", "Origin: http://evil.example"}, "/docs", 200},
      {{"Origin: http://evil.example"}, "/", 200},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (const auto& h : c.headers) args.insert(args.end(), {"-H", h});
    args.push_back(t.url(c.path));
    const auto reply = curl(args);
    EXPECT_EQ(reply.status, c.status) << c.headers[0] << " " << c.path;
    if (c.status == 400) {
      EXPECT_EQ(reply.body, problem(400, "bad_request", "Bad request", "invalid Host header"));
    }
    if (c.status == 403) {
      EXPECT_EQ(reply.body, problem(403, "forbidden", "forbidden", "cross-origin requests are not accepted"));
    }
  }
}

// ---- files -----------------------------------------------------------------

TEST(WebApiServer, ServesTheEmbeddedFilesWithTheirTypes) {
  TestServer t;
  t.wait_listening();
  struct Case {
    std::string path;
    std::string type;
    std::string contains;
  };
  const Case cases[] = {
      {"/", "text/html", "<title>Quorvexia</title>"},
      {"/sw.js?v=2", "text/javascript", "caches nothing"},
      {"/manifest.webmanifest", "application/manifest+json", "\"short_name\": \"Quorvexia\""},
      {"/docs", "text/html", "<title>Quorvexia Web API</title>"},
      {"/icon-192.png", "image/png", "PNG"},
      {"/clips/3", "text/html", "<title>Quorvexia</title>"},
  };
  for (const Case& c : cases) {
    const auto reply = curl({t.url(c.path)});
    EXPECT_EQ(reply.status, 200) << c.path;
    EXPECT_EQ(reply.header("content-type"), c.type) << c.path;
    EXPECT_NE(reply.body.find(c.contains), std::string::npos) << c.path;
  }
  const auto head = curl({"-I", t.url("/sw.js")});
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(head.header("content-length"), std::to_string(curl({t.url("/sw.js")}).body.size()));
  const auto post = curl({"-X", "POST", t.url("/index.html")});
  EXPECT_EQ(post.status, 404);
  EXPECT_EQ(post.body, problem(404, "not_found", "not_found", "unknown route"));
}

// ---- limits ----------------------------------------------------------------

struct BodyFile {
  quorvexia::engine::test::TempDir dir;
  std::string path;
  explicit BodyFile(std::size_t size) : path((dir.path() / "body").string()) {
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
  }
};

TEST(WebApiServer, BodiesOverTheRoutesLimitAreRefused) {
  TestServer t(web_api::test::open_router());
  t.wait_listening();
  struct Case {
    std::string method, path;
    std::size_t size;
    bool chunked;
    int status;
  };
  const Case cases[] = {
      {"PUT", "/api/v1/lasers/1", 65'537, false, 413},
      {"PUT", "/api/v1/lasers/1", 65'537, true, 413},
      {"PUT", "/api/v1/lasers/1", 65'536, false, 501},
      {"PUT", "/api/v1/lasers/1", 65'536, true, 501},
      {"POST", "/api/v1/laser-config/import", 65'537, false, 501},
      {"PUT", "/api/v1/project/clips/selected/layers/1/draw", 4'194'305, false, 413},
      {"PUT", "/api/v1/project/clips/selected/layers/1/draw", 4'194'305, true, 413},
      {"PUT", "/api/v1/project/clips/selected/layers/1/draw", 4'194'304, false, 501},
  };
  for (const Case& c : cases) {
    BodyFile body(c.size);
    std::vector<std::string> args{"-X", c.method, "--data-binary", "@" + body.path};
    if (c.chunked) args.insert(args.end(), {"-H", "Transfer-Encoding: chunked"});
    args.push_back(t.url(c.path));
    const auto reply = curl(args);
    EXPECT_EQ(reply.status, c.status) << c.path << " " << c.size << (c.chunked ? " chunked" : "");
    if (c.status == 413) {
      EXPECT_EQ(reply.header("content-type"), "application/problem+json");
      EXPECT_NE(reply.body.find("\"type\":\"/errors/request_too_large\""), std::string::npos);
    } else {
      EXPECT_EQ(reply.body,
                problem(501, "not_implemented", "not_implemented", "this route is not built yet"));
    }
  }
}

TEST(WebApiServer, AnAnnouncedLengthOverTheLimitIsRefusedBeforeTheBody) {
  TestServer t(web_api::test::open_router());
  t.wait_listening();
  // Over the limit: refused on the head alone, no body byte sent.
  RawClient over(t.port);
  over.send(raw_request("POST", "/api/v1/project/import", {"Content-Length: 268435457"}));
  const auto refused = over.read_until("\r\n\r\n");
  EXPECT_EQ(refused.rfind("HTTP/1.1 413", 0), 0u) << refused;
  EXPECT_TRUE(over.wait_closed());
  // At the limit: the server asks for the body.
  RawClient at(t.port);
  at.send(
      raw_request("POST", "/api/v1/project/import", {"Content-Length: 268435456", "Expect: 100-continue"}));
  EXPECT_EQ(at.read_until("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
}

TEST(WebApiServer, ABadOrOversizedHeadClosesOnlyItsConnection) {
  TestServer t;
  t.wait_listening();
  RawClient bystander(t.port);
  struct Case {
    std::string bytes;
    std::string status_line;
  };
  const Case cases[] = {
      {"GARBAGE\r\n\r\n", "HTTP/1.1 400"},
      {"GET / HTTP/9\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
      {"GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
  };
  for (const Case& c : cases) {
    RawClient client(t.port);
    client.send(c.bytes);
    const auto reply = client.read_until("\r\n\r\n");
    EXPECT_EQ(reply.rfind(c.status_line, 0), 0u) << reply;
    EXPECT_TRUE(client.wait_closed());
  }
  ASSERT_TRUE(bystander.send(raw_request("GET", "/sw.js")));
  EXPECT_NE(bystander.read_reply().find("200 OK"), std::string::npos);
}

TEST(WebApiServer, ASlowHeadIsCutOffAtItsDeadlineWhileOthersAreServed) {
  web_api::ListenerLimits limits;
  limits.head_timeout = std::chrono::milliseconds(300);
  TestServer t(&web_api::listener_router, limits);
  t.wait_listening();
  RawClient slow(t.port);
  ASSERT_TRUE(slow.send("GET / HTTP/1.1\r\n"));
  EXPECT_EQ(curl({t.url("/sw.js")}).status, 200);
  // One header byte at a time: every byte arrives well within the time-out,
  // yet the head as a whole is due at its deadline. The loop's bound only
  // guards against a hang.
  bool closed = false;
  for (int i = 0; i < 200 && !closed; ++i) {
    closed = !slow.send("X");
    ::usleep(50'000);
  }
  EXPECT_TRUE(closed || slow.wait_closed());
}

TEST(WebApiServer, AnIdleKeepAliveConnectionIsClosed) {
  web_api::ListenerLimits limits;
  limits.idle_timeout = std::chrono::milliseconds(200);
  TestServer t(&web_api::listener_router, limits);
  t.wait_listening();
  RawClient client(t.port);
  client.send(raw_request("GET", "/sw.js"));
  EXPECT_NE(client.read_reply().find("200 OK"), std::string::npos);
  EXPECT_TRUE(client.wait_closed());
}

TEST(WebApiServer, AConnectionPastTheLimitIsClosedAtOnceAndTheOthersStay) {
  TestServer t;
  t.wait_listening();
  const std::size_t limit = web_api::ListenerLimits{}.max_connections;
  ASSERT_EQ(limit, 256u);
  std::vector<std::unique_ptr<RawClient>> open;
  for (std::size_t i = 0; i < limit; ++i) {
    open.push_back(std::make_unique<RawClient>(t.port));
    ASSERT_TRUE(open.back()->connected());
  }
  RawClient extra(t.port);
  EXPECT_TRUE(extra.wait_closed());
  for (auto* client : {open.front().get(), open.back().get()}) {
    ASSERT_TRUE(client->send(raw_request("GET", "/sw.js")));
    EXPECT_NE(client->read_reply().find("200 OK"), std::string::npos);
  }
}

// ---- window routes of a headless instance ------------------------------------

TEST(WebApiServer, WindowRoutesAnswerAtOnceWithoutAWindow) {
  TestServer t(web_api::test::open_router());
  t.wait_listening();
  const auto headless =
      problem(503, "not_available", "Not available", "this instance runs headless: there is no window");
  EXPECT_EQ(curl({t.url("/api/v1/ui")}).body, headless);
  const auto put = curl({"-X", "PUT", "--data-binary", "{not json", t.url("/api/v1/ui")});
  EXPECT_EQ(put.status, 503);
  EXPECT_EQ(put.body, headless);
  const auto capture = problem(503, "not_available", "Not available",
                               "this instance runs headless: there is no window to capture");
  for (const std::string query : {"", "?scale=0.5", "?other=x&scale=1e-1", "?scale=inf"}) {
    const auto reply = curl({t.url("/api/v1/screenshot" + query)});
    EXPECT_EQ(reply.status, 503) << query;
    EXPECT_EQ(reply.body, capture) << query;
  }
  for (const std::string query : {"?scale=abc", "?scale=1&scale=2", "?scale="}) {
    const auto reply = curl({t.url("/api/v1/screenshot" + query)});
    EXPECT_EQ(reply.status, 400) << query;
    EXPECT_EQ(reply.header("content-type").value_or("").rfind("text/plain", 0), 0u);
    EXPECT_EQ(reply.body.rfind("Failed to deserialize query string: ", 0), 0u) << reply.body;
  }
}

TEST(WebApiServer, ProductNamesTheProgramAndHeadReachesTheGetHandler) {
  TestServer t(web_api::test::open_router());
  t.wait_listening();
  const auto reply = curl({t.url("/api/v1/product")});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, R"({"name":"Quorvexia","version":"2.7.0"})");
  const auto head = curl({"-I", t.url("/api/v1/product")});
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-length"), std::to_string(reply.body.size()));
}

}  // namespace web_api_server_test
