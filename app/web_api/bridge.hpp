#pragma once

// The handlers' half of the hand-off to the host thread: an operation goes
// onto a bounded queue with a one-shot reply, never waiting for room (a full
// queue is an immediate 503), the host is woken, and the answer, or the end
// of the wait limit, becomes the reply. Also the small helpers every route
// handler uses: the newest published state, boxing a control-API request,
// the id a create request settled with, and one-based positions from paths.
//
// Thread ownership: the "web-api" thread; the callbacks given here may be
// called on the host thread that answers (the handlers' `respond` posts to
// the web API's loop, so that is safe).

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/web_api/http.hpp"
#include "app/web_api/requests.hpp"
#include "app/web_api/server.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::app::web_api {

// "{subject} did not settle in time: it was submitted and may still apply;
// re-read the state before retrying"
std::string settlement_timeout_text(std::string_view subject);
runtime::ControlError settlement_timeout(std::string_view subject);

// Boxes a control-API request for the bridge: the host runs its `apply`
// once with its context.
template <class M>
BridgeOperation op_of(M mutation) {
  struct Boxed final : BridgeOp {
    explicit Boxed(M m) : mutation(std::move(m)) {}
    std::expected<runtime::MutationOutcome, runtime::ControlError> run(
        const runtime::ControlContext& context) && override {
      return std::move(mutation).apply(context);
    }
    M mutation;
  };
  return std::make_unique<Boxed>(std::move(mutation));
}

// The settled value (none: a reply without body), or the finished error
// reply.
using Dispatched = std::expected<std::optional<engine::json::Value>, Response>;
using HostDispatched = std::expected<engine::json::Value, Response>;

// Queues `op` for the host and calls `done` once with its answer: the
// host's value or error, 503 "control request queue is full" at once when
// 32 requests wait already, 504 when no answer came within the wait limit.
void dispatch(const ApiState& state, BridgeOperation op, std::function<void(Dispatched)> done);
// `dispatch`, answered as a reply: 200 with the value, `{}` without one.
void mutate(const ApiState& state, BridgeOperation op, std::function<void(Response)> respond);
// The same for an in-app control operation, on the host queue of 16.
void host_dispatch(const ApiState& state, HostOperation op, std::function<void(HostDispatched)> done);

// The newest published state (the default state before the first).
std::shared_ptr<const runtime::PipelineState> snapshot(const ApiState& state);

// 200 with the value as compact JSON; `{}` for none.
Response json_reply(const std::optional<engine::json::Value>& value);

// The id under `key` of a create request's settled value: a non-negative
// integer, else 500 "create mutation settled without a {key}".
std::expected<std::uint64_t, Response> created_id(const std::optional<engine::json::Value>& value,
                                                  std::string_view key);
// The 0-based position of a 1-based one within `count`, else 404
// "index {index} out of range 1..={count}".
std::expected<std::uint64_t, Response> one_based(std::uint64_t index, std::uint64_t count);

}  // namespace quorvexia::app::web_api
