// POST "/pair": a new device exchanges the one-time code the desktop shows
// for its bearer token. Public: it needs no token and no readiness. The
// token is returned once; the host learns only its digest.

#include <atomic>
#include <chrono>
#include <memory>
#include <variant>

#include "app/web_api/auth.hpp"
#include "app/web_api/body_reading.hpp"
#include "app/web_api/bridge.hpp"
#include "app/web_api/error.hpp"
#include "app/web_api/routes/handlers.hpp"
#include "engine/json/writer.hpp"

namespace quorvexia::app::web_api::routes {

struct PairBody {
  std::string code;
  std::string name;  // as the user should see it; taken as sent
};
QV_JSON_DECLARE(PairBody);

namespace {
const auto kPairBody = engine::json::record<PairBody>("PairBody",
                                                      engine::json::field("code", &PairBody::code).required(),
                                                      engine::json::field("name", &PairBody::name).required());

Response token_reply(std::string_view token) {
  engine::json::TextWriter out;
  out.begin_object();
  out.key("token");
  out.string(token);
  out.end_object();
  return typed_response(200, "application/json", out.take());
}
}  // namespace

QV_JSON_DEFINE(PairBody, kPairBody);

namespace {

// How long the issuer waits for the host to publish its new code, so that
// a "/pair" right after the answer is judged against it.
constexpr std::chrono::milliseconds kCodePublished{5'000};

// Answers once the published token state holds the code, the wait ends or
// the watch closes.
struct CodeWait : std::enable_shared_from_this<CodeWait> {
  WatchReceiver<std::shared_ptr<const AuthState>> auth;
  std::string code;
  std::function<void(Response)> respond;
  Response reply;
  std::atomic<bool> done{false};

  CodeWait(WatchReceiver<std::shared_ptr<const AuthState>> a, std::string c, std::function<void(Response)> r,
           Response answer)
      : auth(std::move(a)), code(std::move(c)), respond(std::move(r)), reply(std::move(answer)) {}

  void check() {
    if (done) return;
    const auto state = auth.borrow_and_mark_seen();
    if ((state && state->pairing_code && state->pairing_code->digits == code) || auth.closed()) return finish();
    auth.on_change([self = shared_from_this()] { self->check(); });
  }
  void finish() {
    if (!done.exchange(true)) respond(reply);
  }
};

}  // namespace

void post_pairing_code(HandlerCall& call) {
  const ApiState& state = call.state;
  host_dispatch(state, PairingCodeOperation{},
                [respond = call.respond, auth = state.auth_state, after = state.after](HostDispatched answer) {
                  if (!answer) return respond(std::move(answer.error()));
                  const auto* code = answer->find("code");
                  std::string digits = code && code->string() ? *code->string() : std::string();
                  auto wait = std::make_shared<CodeWait>(auth, std::move(digits), respond, json_reply(*answer));
                  if (after && *after) (*after)(kCodePublished, [wait] { wait->finish(); });
                  wait->check();
                });
}

void post_pair(HandlerCall& call) {
  auto body = read_body<PairBody>(call.request, kPairBody);
  if (!body) return call.respond(body.error().into_response());
  if (!call.state.auth) return call.respond(json_error(500, "internal_error", "authentication is not running"));
  const PairOutcome outcome = call.state.auth->try_pair_from_ip(body->code, call.request.peer_ip);
  if (const auto* paired = std::get_if<Paired>(&outcome)) {
    auto events = call.state.events;
    (void)events.try_send(DevicePaired{std::move(body->name), paired->token_sha256_hex});
    if (call.state.wake && *call.state.wake) (*call.state.wake)();
    return call.respond(token_reply(paired->token));
  }
  if (std::holds_alternative<AuthDisabled>(outcome)) return call.respond(token_reply("no-auth"));
  if (std::holds_alternative<TokenGenerationFailed>(outcome))
    return call.respond(json_error(500, "internal_error", "token generation failed"));
  call.respond(json_error(401, "invalid_code", "wrong, expired, or already-used pairing code"));
}

}  // namespace quorvexia::app::web_api::routes
