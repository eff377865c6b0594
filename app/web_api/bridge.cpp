// Queueing handler operations for the host thread and waiting, bounded, for
// their answers.

#include "app/web_api/bridge.hpp"

#include <fmt/format.h>

#include <mutex>

#include "app/web_api/error.hpp"
#include "engine/json/writer.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::app::web_api {

namespace {

// One handler's wait for its answer: ended once, by the answer (on the
// host thread) or by the wait limit (on the web API's thread). Ending it
// drops the receiving end, so the host sees that nobody waits any more.
template <class T>
struct Waiting {
  std::mutex mutex;
  std::optional<OneShotReceiver<T>> receiver;
  std::function<void(std::optional<T>)> done;
  bool finished = false;

  void finish(bool timed_out) {
    std::optional<OneShotReceiver<T>> dropped;
    std::function<void(std::optional<T>)> callback;
    std::optional<T> answer;
    {
      std::lock_guard lock(mutex);
      if (finished) return;
      finished = true;
      if (!timed_out && receiver) answer = receiver->take();
      dropped = std::move(receiver);
      receiver.reset();
      callback = std::move(done);
    }
    dropped.reset();
    callback(std::move(answer));
  }
};

// Calls `done` with the answer, or with none when the sender went away
// unanswered or the wait limit passed first.
template <class T>
void await_answer(const ApiState& state, OneShotReceiver<T> receiver, std::function<void(std::optional<T>)> done) {
  auto waiting = std::make_shared<Waiting<T>>();
  waiting->done = std::move(done);
  waiting->receiver.emplace(std::move(receiver));
  OneShotReceiver<T>& rx = *waiting->receiver;
  if (state.after && *state.after) {
    (*state.after)(state.reply_wait, [waiting] { waiting->finish(true); });
  }
  rx.on_settled([waiting] { waiting->finish(false); });
}

void wake(const ApiState& state) {
  if (state.wake && *state.wake) (*state.wake)();
}

}  // namespace

std::string settlement_timeout_text(std::string_view subject) {
  return fmt::format(
      "{} did not settle in time: it was submitted and may still apply; re-read the state before retrying",
      subject);
}

runtime::ControlError settlement_timeout(std::string_view subject) {
  return runtime::ControlError{runtime::ErrorCode::SettlementTimeout, settlement_timeout_text(subject)};
}

void dispatch(const ApiState& state, BridgeOperation op, std::function<void(Dispatched)> done) {
  auto [tx, rx] = one_shot<BridgeReply>();
  auto queue = state.bridge;
  if (queue.try_send(BridgeRequest{std::move(op), std::move(tx)})) {
    done(std::unexpected(control_error_response(
        runtime::ControlError{runtime::ErrorCode::ServerBusy, "control request queue is full"})));
    return;
  }
  wake(state);
  await_answer<BridgeReply>(state, std::move(rx), [done = std::move(done)](std::optional<BridgeReply> answer) {
    if (!answer) return done(std::unexpected(control_error_response(settlement_timeout("mutation"))));
    if (!*answer) return done(std::unexpected(control_error_response(answer->error())));
    done(std::move(**answer));
  });
}

void mutate(const ApiState& state, BridgeOperation op, std::function<void(Response)> respond) {
  dispatch(state, std::move(op), [respond = std::move(respond)](Dispatched settled) {
    respond(settled ? json_reply(*settled) : std::move(settled.error()));
  });
}

void host_dispatch(const ApiState& state, HostOperation op, std::function<void(HostDispatched)> done) {
  auto [tx, rx] = one_shot<HostReply>();
  auto queue = state.host;
  if (queue.try_send(HostRequest{std::move(op), std::move(tx)})) {
    done(std::unexpected(control_error_response(
        runtime::ControlError{runtime::ErrorCode::ServerBusy, "host request queue is full"})));
    return;
  }
  wake(state);
  await_answer<HostReply>(state, std::move(rx), [done = std::move(done)](std::optional<HostReply> answer) {
    if (!answer) return done(std::unexpected(control_error_response(settlement_timeout("host request"))));
    if (!*answer) return done(std::unexpected(control_error_response(answer->error())));
    done(std::move(**answer));
  });
}

std::shared_ptr<const runtime::PipelineState> snapshot(const ApiState& state) { return state.snapshot.borrow(); }

Response json_reply(const std::optional<engine::json::Value>& value) {
  return typed_response(200, "application/json", value ? engine::json::to_text(*value) : std::string("{}"));
}

std::expected<std::uint64_t, Response> created_id(const std::optional<engine::json::Value>& value,
                                                  std::string_view key) {
  if (value && value->is_object()) {
    if (const auto* id = value->find(key)) {
      if (const auto* number = std::get_if<std::uint64_t>(&id->data); number && !id->big_integer) return *number;
    }
  }
  return std::unexpected(
      json_error(500, "internal_error", fmt::format("create mutation settled without a {}", key)));
}

std::expected<std::uint64_t, Response> one_based(std::uint64_t index, std::uint64_t count) {
  if (index >= 1 && index <= count) return index - 1;
  return std::unexpected(json_error(404, "not_found", fmt::format("index {} out of range 1..={}", index, count)));
}

}  // namespace quorvexia::app::web_api
