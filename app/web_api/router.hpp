#pragma once

// The listener's router: the route table under "/api/v1", GET "/docs" and
// the fallback (JSON 404s for unknown API and metadata paths, the embedded
// remote for everything else), with the browser checks, the gates and the
// body limits in front of the handlers. Built once per bind; immutable and
// shared by every connection afterwards. "/mcp" will be mounted beside it,
// behind the bearer-token gate, before the table.
//
// A request is served in two steps so the connection reads the body only
// once the route, its gates and its limit are known: `admit` sees the head,
// `dispatch` runs the handler with the whole request.
//
// Thread ownership: the "web-api" thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/web_api/http.hpp"
#include "app/web_api/routes/route.hpp"
#include "app/web_api/server.hpp"
#include "app/web_api/static_files.hpp"

namespace quorvexia::app::web_api {

// A gate answers the request itself, or passes it on (none).
using Gate = std::function<std::optional<Response>(const ApiState&, const Request&)>;

struct RouteGates {
  Gate auth;
  Gate ready;
};

// The listener's gates: the bearer-token check, then the readiness gate,
// which holds requests back with 503 until the start-up project is applied.
RouteGates listener_gates();
std::optional<Response> require_ready(const ApiState& state, const Request& head);

// A route found for a path: its line, its full template and the captures.
struct RouteMatch {
  const routes::RouteLine* line = nullptr;
  std::string_view matched_template;
  std::vector<std::pair<std::string_view, std::string>> captures;
};

// A request head the router let through to a handler.
struct Admitted {
  RouteMatch match;
  routes::Method method = routes::Method::Get;
  std::uint64_t body_limit = routes::kDefaultBodyLimit;
};

class Router {
 public:
  Router(ApiState state, std::vector<routes::RouteLine> lines, RouteGates gates,
         std::span<const Asset> assets);
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // The route of a path under "/api/v1" (the prefix included), if any.
  std::optional<RouteMatch> match(std::string_view path) const;

  // The reply when the head alone decides it, else what the handler needs.
  std::variant<Response, Admitted> admit(const Request& head) const;
  // Runs the admitted route's handler; `respond` gets the one reply.
  void dispatch(const Admitted& admitted, const Request& request,
                std::function<void(Response)> respond) const;

  const std::vector<routes::RouteLine>& lines() const { return lines_; }

 private:
  struct Node;
  ApiState state_;
  std::vector<routes::RouteLine> lines_;
  std::vector<std::string> templates_;  // full templates, one per path
  std::vector<std::size_t> template_line_;
  std::unique_ptr<Node> root_;
  RouteGates gates_;
  std::span<const Asset> assets_;
};

inline constexpr std::string_view kApiPrefix = "/api/v1";

// The listener's router for a bind.
std::shared_ptr<const Router> listener_router(ApiState state, bool allow_lan);

// Makes the router for each bind from the state and `allow_lan`.
using RouterFactory = std::function<std::shared_ptr<const Router>(ApiState, bool)>;

// `spawn` with another router than the listener's (tests give theirs other
// gates or handlers).
void spawn(ServerChannels channels, RouterFactory make_router);

}  // namespace quorvexia::app::web_api
