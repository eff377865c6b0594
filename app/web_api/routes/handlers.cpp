// Plugging the built handlers into the registration list by method and path.

#include "app/web_api/routes/handlers.hpp"

#include <algorithm>

#include "engine/util/assert.hpp"

namespace quorvexia::app::web_api::routes {

namespace {

void plug(std::vector<RouteLine>& lines, Method method, std::string_view path, Handler handler) {
  const auto line = std::ranges::find_if(lines, [&](const RouteLine& l) {
    return std::ranges::find(l.paths, path) != l.paths.end() &&
           std::ranges::find(l.methods, method) != l.methods.end();
  });
  QUORVEXIA_ASSERT(line != lines.end());
  line->set(method, handler);
}

}  // namespace

void install_handlers(std::vector<RouteLine>& lines) {
  plug(lines, Method::Get, "/product", &get_product);
  plug(lines, Method::Get, "/openapi.json", &get_openapi);
  plug(lines, Method::Get, "/ui", &ui);
  plug(lines, Method::Put, "/ui", &ui);
  plug(lines, Method::Get, "/screenshot", &get_screenshot);
  plug(lines, Method::Get, "/ready", &get_ready);
  plug(lines, Method::Post, "/pair", &post_pair);
  plug(lines, Method::Post, "/app/pairing-code", &post_pairing_code);
  plug(lines, Method::Get, "/state", &get_state);
  plug(lines, Method::Get, "/fonts", &get_fonts);
  plug(lines, Method::Post, "/app/onboarding/reset", &post_onboarding_reset);
}

}  // namespace quorvexia::app::web_api::routes
