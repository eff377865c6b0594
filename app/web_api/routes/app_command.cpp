// POST "/app/onboarding/reset": the window shows its first-run guidance
// again. The body names the items; an empty list, or "all" among them,
// names every one. The host hands the flags to the window and answers at
// once.

#include "app/web_api/body_reading.hpp"
#include "app/web_api/bridge.hpp"
#include "app/web_api/routes/handlers.hpp"
#include "runtime/control/dispatch/global_state.hpp"

namespace quorvexia::app::web_api::routes {

void post_onboarding_reset(HandlerCall& call) {
  auto scopes = read_body<std::vector<runtime::ResetOnboardingScope>>(call.request);
  if (!scopes) return call.respond(scopes.error().into_response());
  mutate(call.state, op_of(runtime::ResetOnboardingMutation(std::move(*scopes))), call.respond);
}

}  // namespace quorvexia::app::web_api::routes
