#pragma once

// The handlers built so far, plugged into the lines of the registration list.

#include <string>
#include <vector>

#include "app/web_api/requests.hpp"
#include "app/web_api/routes/route.hpp"

namespace quorvexia::app::web_api::routes {

void install_handlers(std::vector<RouteLine>& lines);

// GET "/product": the program's name and version.
void get_product(HandlerCall& call);
// GET "/openapi.json": the OpenAPI document.
void get_openapi(HandlerCall& call);
// GET and PUT "/ui": questions for the window.
void ui(HandlerCall& call);
// GET "/screenshot": a capture of the window.
void get_screenshot(HandlerCall& call);
// GET "/ready": the readiness report, 503 until the start-up project is in.
void get_ready(HandlerCall& call);
std::string readiness_json(const Readiness& readiness);
// POST "/pair": a one-time code for a new device's token.
void post_pair(HandlerCall& call);
// POST "/app/pairing-code": the host makes a new pairing code.
void post_pairing_code(HandlerCall& call);
// GET "/state": the show's summary; GET "/fonts": the usable fonts.
void get_state(HandlerCall& call);
void get_fonts(HandlerCall& call);
// POST "/app/onboarding/reset": first-run guidance shown again.
void post_onboarding_reset(HandlerCall& call);

}  // namespace quorvexia::app::web_api::routes
