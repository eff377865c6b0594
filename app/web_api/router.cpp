// Matching paths against the route table, the browser checks, the gates, the
// 405 reply and the fallback.

#include "app/web_api/router.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "app/web_api/auth.hpp"
#include "app/web_api/error.hpp"
#include "engine/util/assert.hpp"

namespace quorvexia::app::web_api {

using routes::Gates;
using routes::Method;
using routes::RouteLine;

struct Router::Node {
  std::map<std::string, std::unique_ptr<Node>, std::less<>> literals;
  std::unique_ptr<Node> capture;
  std::optional<std::size_t> catch_all;  // template index of "{*name}" here
  std::optional<std::size_t> route;      // template index ending here
};

namespace {

std::vector<std::string_view> split(std::string_view path) {
  // "/a/b" -> {"a", "b"}; empty segments stay, so "//" and a trailing "/"
  // match nothing.
  std::vector<std::string_view> segments;
  if (path.empty() || path.front() != '/') return segments;
  path.remove_prefix(1);
  for (;;) {
    const auto slash = path.find('/');
    segments.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return segments;
}

bool is_capture(std::string_view segment) {
  return segment.size() >= 2 && segment.front() == '{' && segment.back() == '}';
}

std::string_view without_port(std::string_view host) {
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    return close == std::string_view::npos ? host : host.substr(0, close + 1);
  }
  const auto colon = host.rfind(':');
  return colon == std::string_view::npos ? host : host.substr(0, colon);
}

bool is_ip_literal(std::string_view name) {
  unsigned char buffer[16];
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
    const std::string inner(name.substr(1, name.size() - 2));
    return ::inet_pton(AF_INET6, inner.c_str(), buffer) == 1;
  }
  const std::string text(name);
  return ::inet_pton(AF_INET, text.c_str(), buffer) == 1;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// A browser page on another site may reach the listener through a name that
// resolves to it (DNS rebinding) or send requests from its own origin; API
// requests must name the machine by "localhost" or an address, and come from
// no page or from the listener's own.
std::optional<Response> browser_check(const Request& head) {
  const auto host = head.header("Host");
  if (host) {
    const auto name = without_port(*host);
    if (!equal_ignoring_case(name, "localhost") && !is_ip_literal(name)) {
      return json_error(400, "bad_request", "invalid Host header");
    }
  }
  if (const auto origin = head.header("Origin")) {
    if (!host || !equal_ignoring_case(*origin, "http://" + std::string(*host))) {
      return json_error(403, "forbidden", "cross-origin requests are not accepted");
    }
  }
  return std::nullopt;
}

bool under_api(std::string_view path) { return path == "/api" || path.starts_with("/api/"); }

Response fallback(std::span<const Asset> assets, const Request& head) {
  if (under_api(head.path)) return json_error(404, "not_found", "unknown API route");
  if (head.path.starts_with("/.well-known/")) return json_error(404, "not_found", "no such metadata");
  return serve_static(assets, head.method, head.path.empty() ? std::string_view("/") : head.path);
}

Response method_not_allowed(const RouteLine& line) {
  std::string allow;
  for (const Method m : line.methods) {
    if (!allow.empty()) allow += ',';
    allow += routes::method_name(m);
    if (m == Method::Get) allow += ",HEAD";
  }
  return Response{405, {{"Allow", allow}}, {}};
}

Response not_built() { return json_error(501, "not_implemented", "this route is not built yet"); }

}  // namespace

std::optional<Response> require_ready(const ApiState& state, const Request&) {
  if (state.readiness.borrow().ready) return std::nullopt;
  return json_error(503, "server_not_ready", "The initial project is still being applied; wait for /api/v1/ready");
}

RouteGates listener_gates() { return RouteGates{&require_auth, &require_ready}; }

Router::Router(ApiState state, std::vector<RouteLine> lines, RouteGates gates, std::span<const Asset> assets)
    : state_(std::move(state)),
      lines_(std::move(lines)),
      root_(std::make_unique<Node>()),
      gates_(std::move(gates)),
      assets_(assets) {
  for (std::size_t l = 0; l < lines_.size(); ++l) {
    for (const std::string_view path : lines_[l].paths) {
      const std::size_t index = templates_.size();
      templates_.push_back(std::string(kApiPrefix).append(path));
      template_line_.push_back(l);
      Node* node = root_.get();
      for (const std::string_view segment : split(path)) {
        if (segment.starts_with("{*")) {
          QUORVEXIA_ASSERT(!node->catch_all, "two catch-alls at one position");
          node->catch_all = index;
          node = nullptr;
          break;
        }
        auto& next = is_capture(segment) ? node->capture : node->literals[std::string(segment)];
        if (!next) next = std::make_unique<Node>();
        node = next.get();
      }
      if (node) {
        QUORVEXIA_ASSERT(!node->route, "a path registered twice");
        node->route = index;
      }
    }
  }
}

Router::~Router() = default;

std::optional<RouteMatch> Router::match(std::string_view path) const {
  if (!path.starts_with(kApiPrefix)) return std::nullopt;
  const auto rest = path.substr(kApiPrefix.size());
  if (!rest.starts_with('/')) return std::nullopt;
  const auto segments = split(rest);

  // Literal segments first; a capture only where no literal leads to a route.
  std::optional<std::size_t> found;
  const auto walk = [&](auto& self, const Node& node, std::size_t i) -> bool {
    if (i == segments.size()) {
      found = node.route;
      return found.has_value();
    }
    if (const auto lit = node.literals.find(segments[i]); lit != node.literals.end()) {
      if (self(self, *lit->second, i + 1)) return true;
    }
    if (node.capture && !segments[i].empty() && self(self, *node.capture, i + 1)) return true;
    if (node.catch_all) {
      const bool any = std::ranges::any_of(segments.begin() + static_cast<std::ptrdiff_t>(i), segments.end(),
                                           [](std::string_view s) { return !s.empty(); });
      if (any) {
        found = node.catch_all;
        return true;
      }
    }
    return false;
  };
  if (!walk(walk, *root_, 0)) return std::nullopt;

  RouteMatch m;
  m.line = &lines_[template_line_[*found]];
  m.matched_template = templates_[*found];
  const auto pattern = split(m.matched_template.substr(kApiPrefix.size()));
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto segment = pattern[i];
    if (segment.starts_with("{*")) {
      // Everything after the literal prefix, slashes included.
      std::size_t offset = 0;
      for (std::size_t j = 0; j < i; ++j) offset += 1 + segments[j].size();
      m.captures.emplace_back(segment.substr(2, segment.size() - 3), std::string(rest.substr(offset + 1)));
      break;
    }
    if (is_capture(segment)) m.captures.emplace_back(segment.substr(1, segment.size() - 2), segments[i]);
  }
  return m;
}

std::variant<Response, Admitted> Router::admit(const Request& head) const {
  // "/mcp" and below will be answered here, before the table: the bearer-
  // token gate, then the MCP transport with its own Host check (off while
  // `allow_lan`) and its 1 MiB body limit.
  if (head.path == kApiPrefix || head.path.starts_with("/api/v1/")) {
    if (auto refused = browser_check(head)) return std::move(*refused);
  }
  if (head.path == "/docs") {
    if (head.method == "GET" || head.method == "HEAD") return serve_docs(assets_);
    return Response{405, {{"Allow", "GET,HEAD"}}, {}};
  }
  auto found = match(head.path);
  if (!found) return fallback(assets_, head);

  const RouteLine& line = *found->line;
  if (line.gates != Gates::None) {
    if (auto refused = gates_.auth(state_, head)) return std::move(*refused);
  }
  if (line.gates == Gates::AuthAndReady) {
    if (auto refused = gates_.ready(state_, head)) return std::move(*refused);
  }
  auto method = routes::parse_method(head.method == "HEAD" ? std::string_view("GET") : head.method);
  if (!method || std::ranges::find(line.methods, *method) == line.methods.end())
    return method_not_allowed(line);
  return Admitted{std::move(*found), *method, line.body_limit};
}

void Router::dispatch(const Admitted& admitted, const Request& request,
                      std::function<void(Response)> respond) const {
  const routes::Handler handler = admitted.match.line->handler(admitted.method);
  if (!handler) {
    respond(not_built());
    return;
  }
  const ApiState state = state_;  // each call works on its own copy
  routes::HandlerCall call{state, request, admitted.match.matched_template, admitted.match.captures,
                           std::move(respond)};
  handler(call);
}

std::shared_ptr<const Router> listener_router(ApiState state, bool allow_lan) {
  (void)allow_lan;  // steers the Host check of "/mcp" once it is mounted
  return std::make_shared<const Router>(std::move(state), routes::registration_list(), listener_gates(),
                                        web_ui_assets());
}

}  // namespace quorvexia::app::web_api
