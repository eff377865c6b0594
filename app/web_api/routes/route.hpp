#pragma once

// One line of the route table: a group of path templates under "/api/v1"
// served by one handler per method, with the gates in front of them and the
// largest body they accept. The route issues plug their handlers into the
// lines of their source files; a method without a handler answers 501
// "not_implemented".

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/web_api/http.hpp"

namespace quorvexia::app::web_api {
struct ApiState;
}

namespace quorvexia::app::web_api::routes {

enum class Method : std::uint8_t { Get, Post, Put, Delete };
inline constexpr std::size_t kMethodCount = 4;
std::string_view method_name(Method method);
std::optional<Method> parse_method(std::string_view text);

enum class Gates : std::uint8_t {
  None,          // public: the handler alone
  Auth,          // the bearer-token gate only
  AuthAndReady,  // the bearer-token gate, then the readiness gate
};

inline constexpr std::uint64_t kDefaultBodyLimit = 65'536;
inline constexpr std::uint64_t kLargeBodyLimit = 4'194'304;
inline constexpr std::uint64_t kProjectBodyLimit = 268'435'456;

// What a handler gets for one request.
struct HandlerCall {
  const ApiState& state;
  const Request& request;
  std::string_view matched_template;  // "/api/v1/lasers/{index}"
  std::vector<std::pair<std::string_view, std::string>> captures;
  // Sends the one reply; callable once, from the web API's thread.
  std::function<void(Response)> respond;

  std::optional<std::string_view> capture(std::string_view name) const;
};

using Handler = void (*)(HandlerCall& call);

struct RouteLine {
  std::string_view source;  // the file that registers it, e.g. "routes/lasers"
  std::uint8_t subsystem = 0;
  std::vector<Method> methods;          // in registration order
  std::vector<std::string_view> paths;  // relative to "/api/v1"
  Gates gates = Gates::AuthAndReady;
  std::uint64_t body_limit = kDefaultBodyLimit;
  std::array<Handler, kMethodCount> handlers{};

  Handler handler(Method m) const { return handlers[static_cast<std::size_t>(m)]; }
  void set(Method m, Handler h) { handlers[static_cast<std::size_t>(m)] = h; }
};

// Every route of the web API under "/api/v1", in registration order.
std::vector<RouteLine> registration_list();

}  // namespace quorvexia::app::web_api::routes
