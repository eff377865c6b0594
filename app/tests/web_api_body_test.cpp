// Request bodies and path addresses through a real listener on loopback
// with curl: the content-type check, the size limit, JSON syntax, the
// undeclared-key report and the placed reading errors, then index and id
// addresses and stable-id lists.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tests/web_api_support.hpp"
#include "app/web_api/body.hpp"
#include "app/web_api/body_reading.hpp"
#include "app/web_api/error.hpp"
#include "engine/clip/macros/macro_target.hpp"
#include "engine/json/fwd.hpp"
#include "engine/json/record.hpp"
#include "engine/tests/temp_dir.hpp"

namespace web_api_body_test {

namespace web_api = quorvexia::app::web_api;
namespace json = quorvexia::engine::json;
namespace routes = quorvexia::app::web_api::routes;
using web_api::test::curl;
using web_api::test::TestServer;

// Body types shaped like the routes': one that reports undeclared keys, one
// that refuses them itself, one with nested records, one with a macro
// target.
struct RouteClipBody {
  std::string dac_name;
  std::uint64_t clip_id = 0;
};
QV_JSON_DECLARE(RouteClipBody);
struct TwoKeys {
  std::int32_t a = 0;
  std::int32_t b = 0;
};
QV_JSON_DECLARE(TwoKeys);
struct Opts {
  std::uint32_t q = 0;
};
QV_JSON_DECLARE(Opts);
struct Named {
  std::string name;
  std::optional<Opts> opts;
  std::vector<Opts> items;
};
QV_JSON_DECLARE(Named);
struct AssignBody {
  quorvexia::engine::clip::MacroTarget target;
};
QV_JSON_DECLARE(AssignBody);

namespace {
const auto kRouteClip = json::record<RouteClipBody>("RouteClipBody",
                                                    json::field("dac_name", &RouteClipBody::dac_name).required(),
                                                    json::field("clip_id", &RouteClipBody::clip_id).required());
const auto kTwoKeys =
    json::record<TwoKeys>("TwoKeys", json::field("a", &TwoKeys::a), json::field("b", &TwoKeys::b)).refuse_unknown();
const auto kOpts = json::record<Opts>("Opts", json::field("q", &Opts::q).required());
const auto kNamed = json::record<Named>("Named", json::field("name", &Named::name).required(),
                                        json::field("opts", &Named::opts), json::field("items", &Named::items));
const auto kAssign = json::record<AssignBody>("AssignBody", json::field("target", &AssignBody::target).required());
}  // namespace
QV_JSON_DEFINE(RouteClipBody, kRouteClip);
QV_JSON_DEFINE(TwoKeys, kTwoKeys);
QV_JSON_DEFINE(Opts, kOpts);
QV_JSON_DEFINE(Named, kNamed);
QV_JSON_DEFINE(AssignBody, kAssign);

namespace {

// Answers 200 with the body as read, written back.
template <class T, class Rec>
void echo(routes::HandlerCall& call, const Rec& record) {
  auto body = web_api::read_body<T>(call.request, record);
  if (!body) return call.respond(body.error().into_response());
  call.respond(web_api::typed_response(200, "application/json", json::to_json_text(*body)));
}

template <class Id>
void address(routes::HandlerCall& call) {
  const auto addr = web_api::addr_from_request<Id>(call.matched_template, call.captures);
  if (!addr) return call.respond(addr.error());
  const bool by_id = addr->kind == web_api::Addr<Id>::Kind::Id;
  call.respond(web_api::typed_response(
      200, "text/plain", (by_id ? "id " : "index ") + std::to_string(by_id ? addr->id : addr->index)));
}

routes::RouteLine line(routes::Method m, std::string_view path, routes::Handler h) {
  routes::RouteLine l{"tests", 0, {m}, {path}, routes::Gates::None, routes::kDefaultBodyLimit, {}};
  l.set(m, h);
  return l;
}

web_api::RouterFactory body_router() {
  return [](web_api::ApiState state, bool) {
    using routes::Method;
    std::vector<routes::RouteLine> lines{
        line(Method::Post, "/route-clip", [](routes::HandlerCall& c) { echo<RouteClipBody>(c, kRouteClip); }),
        line(Method::Post, "/two", [](routes::HandlerCall& c) { echo<TwoKeys>(c, kTwoKeys); }),
        line(Method::Post, "/named", [](routes::HandlerCall& c) { echo<Named>(c, kNamed); }),
        line(Method::Post, "/assign", [](routes::HandlerCall& c) { echo<AssignBody>(c, kAssign); }),
        line(Method::Get, "/lasers/{index}", &address<std::uint32_t>),
        line(Method::Get, "/lasers/by-id/{id}", &address<std::uint32_t>),
        line(Method::Get, "/project/cues/lists/by-id/{id}", &address<std::uint64_t>),
    };
    return std::make_shared<const web_api::Router>(std::move(state), std::move(lines), web_api::RouteGates{},
                                                   std::span<const web_api::Asset>{});
  };
}

struct Reply {
  int status;
  std::string detail_or_body;
};

// The reply's detail when it is a problem document, else its body.
Reply post(const TestServer& t, const std::string& path, const std::string& body,
           std::optional<std::string> content_type = "application/json") {
  std::vector<std::string> args{"-X", "POST", "--data-binary", body};
  args.insert(args.end(), {"-H", "Content-Type: " + content_type.value_or("")});
  args.push_back(t.url("/api/v1" + path));
  const auto reply = curl(args);
  const auto parsed = json::parse(reply.body);
  if (parsed && reply.header("content-type") == web_api::kProblemContentType) {
    for (const auto& m : *parsed->object()) {
      if (m.key == "detail") return {reply.status, std::string(*m.value.string())};
    }
  }
  return {reply.status, reply.body};
}

}  // namespace

TEST(WebApiBody, TheContentTypeMustNameJson) {
  TestServer t(body_router());
  t.wait_listening();
  const std::string valid = R"({"dac_name":"a","clip_id":1})";
  const std::string expected = "Expected request with `Content-Type: application/json`";
  struct Case {
    std::optional<std::string> type;
    int status;
  };
  const Case cases[] = {
      {"application/json; charset=utf-8", 200}, {"application/problem+json", 200}, {"Application/JSON", 200},
      {"text/plain", 400},                      {std::nullopt, 400},               {"application/json\xC3\xA9", 400},
      {"application/jsonx", 400},               {"json", 400},
  };
  for (const Case& c : cases) {
    const auto reply = post(t, "/route-clip", valid, c.type);
    EXPECT_EQ(reply.status, c.status) << c.type.value_or("(none)");
    if (c.status == 400) {
      EXPECT_EQ(reply.detail_or_body, expected) << c.type.value_or("(none)");
    }
  }
}

TEST(WebApiBody, SyntaxSizeAndDepthAreRefusedBeforeReading) {
  TestServer t(body_router());
  t.wait_listening();
  const auto empty = post(t, "/route-clip", "");
  EXPECT_EQ(empty.status, 400);
  EXPECT_TRUE(empty.detail_or_body.starts_with("Failed to parse the request body as JSON: ")) << empty.detail_or_body;
  const auto deep = post(t, "/route-clip", std::string(64 * 1024, '['));
  EXPECT_EQ(deep.status, 400);
  EXPECT_TRUE(deep.detail_or_body.starts_with("Failed to parse the request body as JSON: ")) << deep.detail_or_body;

  // A body one byte over the limit, from a file (too long for an argument).
  quorvexia::engine::test::TempDir dir;
  const auto path = dir.path() / "body.json";
  std::ofstream(path) << R"({"dac_name":")" << std::string(65'537 - 27, 'x') << R"(","clip_id":1})";
  ASSERT_EQ(std::filesystem::file_size(path), 65'537u);
  const auto over = curl({"-X", "POST", "-H", "Content-Type: application/json", "--data-binary",
                          "@" + path.string(), t.url("/api/v1/route-clip")});
  EXPECT_EQ(over.status, 413);
  EXPECT_NE(over.body.find(R"("detail":"Failed to buffer the request body: length limit exceeded")"),
            std::string::npos)
      << over.body;
}

TEST(WebApiBody, UndeclaredKeysAndReadingErrorsAreNamedWhereTheySit) {
  TestServer t(body_router());
  t.wait_listening();
  struct Case {
    std::string path, body;
    int status;
    std::string text;
  };
  const Case cases[] = {
      {"/route-clip", R"({"zz":1,"clip_id":3,"dac_name":"d","extra":{"deep":[1]}})", 400,
       "unknown fields `extra`, `zz`, expected one of `dac_name`, `clip_id`"},
      {"/route-clip", R"({"dac_name":"d","zz":1})", 400, "unknown field `zz`, expected one of `dac_name`, `clip_id`"},
      {"/two", R"({"a":1,"x":2})", 400, "unknown field `x`, expected `a` or `b`"},
      {"/route-clip", R"({"dac_name":"a","dac_name":"b","clip_id":2})", 200, R"({"dac_name":"b","clip_id":2})"},
      {"/named", R"({"name":5})", 400, "at name: invalid type: integer `5`, expected a string"},
      {"/named", R"({})", 400, "Failed to deserialize the JSON body into the target type: missing field `name`"},
      {"/named", R"({"name":"n","opts":{}})", 400, "at opts: missing field `q`"},
      {"/named", R"({"name":"n","items":[{"q":1},{"q":1},{"q":"x"}]})", 400,
       "at items[2].q: invalid type: string \"x\", expected u32"},
      {"/named", R"({"name":"n","zz":0,"opts":{"q":1,"r":2},"items":[{"q":1,"s":0}]})", 400,
       "unknown field `zz`, expected one of `name`, `opts`, `items`; at items[0]: unknown field `s`; "
       "at opts: unknown field `r`"},
      {"/route-clip", "5", 400,
       "Failed to deserialize the JSON body into the target type: invalid type: integer `5`, expected struct "
       "RouteClipBody"},
      {"/assign", R"({"target":{"neither":1}})", 400,
       "at target: data did not match any variant of untagged enum MacroTarget"},
  };
  for (const Case& c : cases) {
    const auto reply = post(t, c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << c.body;
    EXPECT_EQ(reply.detail_or_body, c.text) << c.body;
  }
}

TEST(WebApiAddress, IndexesAndIdsAreReadByTheMatchedRoute) {
  TestServer t(body_router());
  t.wait_listening();
  struct Case {
    std::string path;
    int status;
    std::string text;
  };
  const Case cases[] = {
      {"/lasers/+3", 200, "index 3"},
      {"/lasers/007", 200, "index 7"},
      {"/lasers/0", 200, "index 0"},
      {"/lasers/18446744073709551615", 200, "index 18446744073709551615"},
      {"/lasers/-1", 400, "index '-1' is not a number"},
      {"/lasers/x1", 400, "index 'x1' is not a number"},
      {"/lasers/+", 400, "index '+' is not a number"},
      {"/lasers/18446744073709551616", 400, "index '18446744073709551616' is not a number"},
      {"/lasers/by-id/4294967295", 200, "id 4294967295"},
      {"/lasers/by-id/4294967296", 400, "id '4294967296' is not a number"},
      {"/project/cues/lists/by-id/4294967296", 200, "id 4294967296"},
  };
  for (const Case& c : cases) {
    const auto reply = curl({t.url("/api/v1" + c.path)});
    EXPECT_EQ(reply.status, c.status) << c.path;
    if (c.status == 200) {
      EXPECT_EQ(reply.body, c.text) << c.path;
    } else {
      EXPECT_NE(reply.body.find("\"detail\":\"" + c.text + "\""), std::string::npos) << reply.body;
    }
  }
}

TEST(WebApiAddress, StableIdListsSkipEmptyPiecesAndNameABadOne) {
  struct Case {
    std::string text;
    std::optional<std::vector<std::uint64_t>> ids;
  };
  const Case cases[] = {
      {"1,,2", std::vector<std::uint64_t>{1, 2}}, {"1 , 2", std::vector<std::uint64_t>{1, 2}},
      {"", std::vector<std::uint64_t>{}},         {"+5,", std::vector<std::uint64_t>{5}},
      {"1;2", std::nullopt},                      {"1,-2", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto ids = web_api::stable_id_list(c.text);
    ASSERT_EQ(ids.has_value(), c.ids.has_value()) << c.text;
    if (ids) {
      EXPECT_EQ(*ids, *c.ids) << c.text;
    } else {
      EXPECT_EQ(ids.error().status, 400);
    }
  }
  const auto bad = web_api::stable_id_list("1;2");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().body.find(R"(got \"1;2\"",)"), std::string::npos) << bad.error().body;
  const auto quoted = web_api::stable_id_list("a\"b");
  ASSERT_FALSE(quoted);
  EXPECT_NE(quoted.error().body.find(R"(got \"a\\\"b\"",)"), std::string::npos) << quoted.error().body;
}

}  // namespace web_api_body_test
