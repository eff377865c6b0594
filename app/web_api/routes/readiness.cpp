// GET "/ready": whether the start-up project has been applied, and how it
// was chosen. Behind the token check but not the readiness gate, so a client
// polls it until it answers 200.

#include "app/web_api/routes/handlers.hpp"
#include "app/web_api/server.hpp"
#include "engine/json/writer.hpp"

namespace quorvexia::app::web_api::routes {

namespace {

std::string_view outcome_text(startup::StartupOutcome outcome) {
  switch (outcome) {
    case startup::StartupOutcome::Default: return "default";
    case startup::StartupOutcome::Loaded: return "loaded";
    case startup::StartupOutcome::Fallback: return "fallback";
  }
  return "default";
}

}  // namespace

std::string readiness_json(const Readiness& readiness) {
  engine::json::TextWriter out;
  out.begin_object();
  out.key("ready");
  out.boolean(readiness.ready);
  out.key("startup");
  out.begin_object();
  out.key("outcome");
  out.string(outcome_text(readiness.startup.outcome));
  out.key("requested_path");
  if (readiness.startup.requested_path) {
    // A path that is not UTF-8 is written with U+FFFD in place of its stray bytes.
    out.string(engine::json::replace_invalid_utf8(readiness.startup.requested_path->string()));
  } else {
    out.null();
  }
  out.key("error");
  if (readiness.startup.error) {
    out.string(*readiness.startup.error);
  } else {
    out.null();
  }
  out.end_object();
  out.end_object();
  return out.take();
}

void get_ready(HandlerCall& call) {
  const Readiness readiness = call.state.readiness.borrow();
  call.respond(typed_response(readiness.ready ? 200 : 503, "application/json", readiness_json(readiness)));
}

}  // namespace quorvexia::app::web_api::routes
