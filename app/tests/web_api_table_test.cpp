// The route table: its counts per subsystem, each pair's gates and body
// limit, matching, the 405 reply, the fallback, and the pairs whose handlers
// are not built yet.

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/web_api/router.hpp"
#include "app/web_api/routes/route.hpp"
#include "app/web_api/server.hpp"
#include "app/web_api/static_files.hpp"

namespace web_api_table_test {

namespace web_api = quorvexia::app::web_api;
namespace routes = web_api::routes;
using routes::Gates;
using routes::Method;

struct Counts {
  int pairs = 0;
  std::set<std::string_view> paths;
  std::map<Method, int> methods;
};

TEST(WebApiTable, RegistersEveryPathAndPairPerSubsystem) {
  const auto lines = routes::registration_list();
  std::map<int, Counts> by_subsystem;
  std::set<std::string_view> paths;
  int pairs = 0;
  for (const auto& line : lines) {
    auto& counts = by_subsystem[line.subsystem];
    for (const auto path : line.paths) {
      EXPECT_TRUE(paths.insert(path).second) << "registered twice: " << path;
      counts.paths.insert(path);
      for (const Method m : line.methods) {
        ++counts.pairs;
        ++counts.methods[m];
        ++pairs;
      }
    }
  }
  EXPECT_EQ(paths.size(), 208u);
  EXPECT_EQ(pairs, 312);
  struct Expected {
    int subsystem, pairs, paths, get, post, put, del;
  };
  const Expected expected[] = {
      {56, 67, 43, 27, 19, 16, 5},  {57, 39, 25, 11, 9, 11, 8}, {58, 58, 38, 18, 25, 9, 6},
      {59, 71, 42, 17, 28, 14, 12}, {60, 35, 30, 13, 17, 5, 0}, {61, 30, 19, 11, 9, 8, 2},
  };
  for (const auto& e : expected) {
    auto& c = by_subsystem[e.subsystem];
    EXPECT_EQ(c.pairs, e.pairs) << e.subsystem;
    EXPECT_EQ(static_cast<int>(c.paths.size()), e.paths) << e.subsystem;
    EXPECT_EQ(c.methods[Method::Get], e.get) << e.subsystem;
    EXPECT_EQ(c.methods[Method::Post], e.post) << e.subsystem;
    EXPECT_EQ(c.methods[Method::Put], e.put) << e.subsystem;
    EXPECT_EQ(c.methods[Method::Delete], e.del) << e.subsystem;
  }
}

TEST(WebApiTable, EachPairHasItsGatesAndBodyLimit) {
  // The exceptions by path; every other pair is gated twice with 64 KiB.
  const std::map<std::string_view, Gates> gates{
      {"/ready", Gates::Auth}, {"/pair", Gates::None}, {"/ws", Gates::None}, {"/openapi.json", Gates::None}};
  std::map<std::uint64_t, int> pairs_by_limit;
  for (const auto& line : routes::registration_list()) {
    for (const auto path : line.paths) {
      const auto g = gates.find(path);
      EXPECT_EQ(line.gates, g == gates.end() ? Gates::AuthAndReady : g->second) << path;
      std::uint64_t expected = routes::kDefaultBodyLimit;
      if (line.source == "routes/project_transfer") expected = routes::kProjectBodyLimit;
      if (line.source == "routes/clip_actions" || path == "/laser-config/import" ||
          path == "/library/packs/import") {
        expected = routes::kLargeBodyLimit;
      }
      EXPECT_EQ(line.body_limit, expected) << path;
      pairs_by_limit[line.body_limit] += static_cast<int>(line.methods.size());
    }
  }
  EXPECT_EQ(pairs_by_limit[routes::kProjectBodyLimit], 2);
  EXPECT_EQ(pairs_by_limit[routes::kLargeBodyLimit], 34);  // the 32 clip actions and two imports
  EXPECT_EQ(routes::kDefaultBodyLimit, 65'536u);
  EXPECT_EQ(routes::kLargeBodyLimit, 4'194'304u);
  EXPECT_EQ(routes::kProjectBodyLimit, 268'435'456u);
}

TEST(WebApiTable, ThePairsWithoutAHandlerAreEveryOtherOne) {
  // Every pair not listed here still answers 501 "not_implemented".
  const std::set<std::pair<Method, std::string_view>> built{
      {Method::Get, "/product"}, {Method::Get, "/openapi.json"}, {Method::Get, "/ui"},
      {Method::Put, "/ui"},      {Method::Get, "/screenshot"},   {Method::Get, "/ready"},
      {Method::Post, "/pair"},    {Method::Post, "/app/pairing-code"}, {Method::Get, "/state"},
      {Method::Get, "/fonts"},    {Method::Post, "/app/onboarding/reset"},
  };
  int waiting = 0;
  for (const auto& line : routes::registration_list()) {
    for (const Method m : line.methods) {
      for (const auto path : line.paths) {
        const bool has = line.handler(m) != nullptr;
        EXPECT_EQ(has, built.contains({m, path})) << routes::method_name(m) << " " << path;
        waiting += has ? 0 : 1;
      }
    }
  }
  EXPECT_EQ(waiting, 301);
}

// ---- matching and serving, with gates that let everything pass ----------

struct Seen {
  std::string matched_template;
  std::vector<std::pair<std::string, std::string>> captures;
};
Seen seen;

void record(routes::HandlerCall& call) {
  seen.matched_template = std::string(call.matched_template);
  seen.captures.clear();
  for (const auto& [k, v] : call.captures) seen.captures.emplace_back(std::string(k), v);
  call.respond(web_api::Response{204, {}, {}});
}

struct OpenTable {
  std::pair<web_api::WebApiServer, web_api::ServerChannels> pair =
      web_api::WebApiServer::with_channels(web_api::callback_frontend([] {}), {}, {});
  std::unique_ptr<web_api::Router> router;

  explicit OpenTable(std::span<const web_api::Asset> assets = web_api::web_ui_assets()) {
    auto lines = routes::registration_list();
    // Every handler records what it was called with.
    for (auto& line : lines) {
      for (const Method m : line.methods) line.set(m, &record);
    }
    const web_api::Gate pass = [](const web_api::ApiState&,
                                  const web_api::Request&) -> std::optional<web_api::Response> {
      return std::nullopt;
    };
    router = std::make_unique<web_api::Router>(pair.second.api_state(nullptr), std::move(lines),
                                               web_api::RouteGates{pass, pass}, assets);
  }

  web_api::Response serve(const std::string& method, const std::string& path) {
    web_api::Request request{method, path, {}, {}, {}, {}};
    auto decision = router->admit(request);
    if (auto* reply = std::get_if<web_api::Response>(&decision)) return *reply;
    web_api::Response out;
    router->dispatch(std::get<web_api::Admitted>(decision), request,
                     [&](web_api::Response r) { out = std::move(r); });
    return out;
  }
};

TEST(WebApiTable, PathsReachTheirTemplateWithTheirCaptures) {
  OpenTable table;
  using Captures = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::string method, path, matched;
    Captures captures;
  };
  const Case cases[] = {
      {"GET", "/api/v1/lasers/2", "/api/v1/lasers/{index}", {{"index", "2"}}},
      {"GET", "/api/v1/lasers/by-id/2", "/api/v1/lasers/by-id/{id}", {{"id", "2"}}},
      {"HEAD", "/api/v1/lasers", "/api/v1/lasers", {}},
      {"PUT", "/api/v1/parameter/a/b/c", "/api/v1/parameter/{*id}", {{"id", "a/b/c"}}},
      {"GET", "/api/v1/project/cues/lists/active", "/api/v1/project/cues/lists/active", {}},
      {"GET", "/api/v1/project/cues/lists/7", "/api/v1/project/cues/lists/{index}", {{"index", "7"}}},
      {"POST",
       "/api/v1/project/clips/1/2",
       "/api/v1/project/clips/{row}/{col}",
       {{"row", "1"}, {"col", "2"}}},
      {"POST",
       "/api/v1/project/clips/1/2/import",
       "/api/v1/project/clips/{row}/{column}/import",
       {{"row", "1"}, {"column", "2"}}},
      {"GET",
       "/api/v1/project/clips/by-id/9/layers/by-id/4/draw",
       "/api/v1/project/clips/by-id/{id}/layers/by-id/{layer}/draw",
       {{"id", "9"}, {"layer", "4"}}},
      {"DELETE",
       "/api/v1/project/cues/lists/3/items/by-id/x",
       "/api/v1/project/cues/lists/{list_index}/items/by-id/{item_id}",
       {{"list_index", "3"}, {"item_id", "x"}}},
      {"POST",
       "/api/v1/project/clips/selected/layers/graph",
       "/api/v1/project/clips/selected/layers/graph",
       {}},
  };
  for (const Case& c : cases) {
    seen = {};
    const auto reply = table.serve(c.method, c.path);
    EXPECT_EQ(reply.status, 204) << c.method << " " << c.path << " " << reply.body;
    EXPECT_EQ(seen.matched_template, c.matched) << c.path;
    EXPECT_EQ(seen.captures, c.captures) << c.path;
  }
  // A position and an id of one family are one handler on one line.
  const auto by_index = table.router->match("/api/v1/lasers/2");
  const auto by_id = table.router->match("/api/v1/lasers/by-id/2");
  ASSERT_TRUE(by_index && by_id);
  EXPECT_EQ(by_index->line, by_id->line);
}

TEST(WebApiTable, AMethodThePathDoesNotCarryGets405WithItsMethods) {
  OpenTable table;
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"GET", "/api/v1/lasers/arm-all", "POST"},
      {"POST", "/api/v1/lasers/3", "GET,HEAD,PUT,DELETE"},
      {"DELETE", "/api/v1/project", "GET,HEAD"},
      {"PATCH", "/api/v1/output/test-pattern", "GET,HEAD,PUT,POST"},
      {"PUT", "/api/v1/project/cues/lists/active", "GET,HEAD"},
      {"OPTIONS", "/api/v1/library/packs/order", "PUT"},
  };
  for (const auto& [method, path, allow] : cases) {
    const auto reply = table.serve(method, path);
    EXPECT_EQ(reply.status, 405) << method << " " << path;
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(reply.header("Allow"), allow) << path;
  }
}

TEST(WebApiTable, UnmatchedPathsReachTheFallback) {
  OpenTable table;
  const auto index = web_api::find_asset(web_api::web_ui_assets(), "index.html");
  ASSERT_NE(index, nullptr);
  const std::string index_body(reinterpret_cast<const char*>(index->bytes.data()), index->bytes.size());
  struct Case {
    std::string method, path;
    int status;
    std::string detail;  // the problem's detail, or "" for index.html
  };
  const Case cases[] = {
      {"GET", "/api/v1/nope", 404, "unknown API route"},
      {"DELETE", "/api/v1/nope", 404, "unknown API route"},
      {"GET", "/api", 404, "unknown API route"},
      {"POST", "/api/", 404, "unknown API route"},
      {"GET", "/api/v1", 404, "unknown API route"},
      {"GET", "/api/v1/lasers/", 404, "unknown API route"},
      {"GET", "/api/v1//lasers", 404, "unknown API route"},
      {"GET", "/api/v1/parameter/", 404, "unknown API route"},
      {"PUT", "/.well-known/x", 404, "no such metadata"},
      {"POST", "/index.html", 404, "unknown route"},
      {"GET", "/.well-known", 200, ""},
      {"GET", "/apidocs", 200, ""},
      {"GET", "/apix", 200, ""},
      {"GET", "/API/v1/project", 200, ""},
      {"GET", "/clips/3", 200, ""},
      {"GET", "/INDEX.HTML", 200, ""},
      {"HEAD", "//", 200, ""},
  };
  for (const Case& c : cases) {
    const auto reply = table.serve(c.method, c.path);
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path;
    if (c.detail.empty()) {
      EXPECT_EQ(reply.header("Content-Type"), "text/html") << c.path;
      EXPECT_EQ(reply.body, index_body) << c.path;
    } else {
      EXPECT_EQ(reply.header("Content-Type"), "application/problem+json") << c.path;
      EXPECT_EQ(reply.body, R"({"detail":")" + c.detail +
                                R"(","status":404,"title":"not_found","type":"/errors/not_found"})");
    }
  }
}

TEST(WebApiTable, WithoutEmbeddedFilesTheFallbackPagesStillAnswer) {
  OpenTable table(std::span<const web_api::Asset>{});
  const auto remote = table.serve("GET", "/clips/3");
  EXPECT_EQ(remote.status, 200);
  EXPECT_EQ(remote.header("Content-Type"), "text/html");
  EXPECT_NE(remote.body.find("<title>Quorvexia</title>"), std::string::npos);
  EXPECT_NE(remote.body.find("Quorvexia web UI isn't built"), std::string::npos) << remote.body;
  const auto docs = table.serve("GET", "/docs");
  EXPECT_EQ(docs.status, 200);
  EXPECT_NE(docs.body.find("<title>Quorvexia Web API</title>"), std::string::npos);
  EXPECT_NE(docs.body.find("Quorvexia API docs aren't built"), std::string::npos) << docs.body;
  // The API itself keeps working.
  EXPECT_EQ(table.serve("GET", "/api/v1/lasers").status, 204);
}

TEST(WebApiTable, AssetNamesAreExactWithBackslashesReadAsSlashes) {
  const web_api::Asset assets[] = {
      {"a/b.js", "text/javascript", {}},
      {"index.html", "text/html", {}},
  };
  EXPECT_NE(web_api::find_asset(assets, "a/b.js"), nullptr);
  EXPECT_NE(web_api::find_asset(assets, "a\\b.js"), nullptr);
  EXPECT_EQ(web_api::find_asset(assets, "A/b.js"), nullptr);
  EXPECT_EQ(web_api::find_asset(assets, "a%2Fb.js"), nullptr);
}

}  // namespace web_api_table_test
