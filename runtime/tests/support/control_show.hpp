// Shows for the control seam's tests. ControlShow is the real pipeline of a
// PipelineRig: each command sent goes to its dispatcher, which pushes the
// real command and clip-edit receipts, and the next state is built from it.
// FakeShowThread publishes what the test scripts instead: receipts given,
// withheld or pushed out of the history, DAC lists and arming states.
// Request settles one request on either as a transport does, poll by poll
// (the transport's time limit is its own and not repeated here).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/acknowledgement.hpp"
#include "runtime/control/dispatch/seam.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "support/pipeline_fakes.hpp"

namespace quorvexia::runtime::testing {

// A settled request's answer: a value, no body, or an error.
using Reply = std::expected<std::optional<engine::json::Value>, ControlError>;

// One admitted request of outcome Commands or Poll.
class Request {
 public:
  explicit Request(MutationOutcome outcome) {
    if (auto* c = std::get_if<outcome::Commands>(&outcome.value)) {
      auto tracked = ControlContext::track_commands(std::move(c->commands));
      sent_ = std::move(tracked.commands);
      ack_ = std::move(tracked.acknowledgement);
      snapshot_.emplace(std::move(c->snapshot));
    } else if (auto* p = std::get_if<outcome::Poll>(&outcome.value)) {
      auto tracked = ControlContext::track_commands(std::move(p->command));
      sent_ = std::move(tracked.commands);
      ack_ = std::move(tracked.acknowledgement);
      poller_ = std::move(p->poller);
    } else {
      answer_ = std::unexpected(ControlError{ErrorCode::BadRequest, "test request: not a sending outcome"});
    }
  }

  // The tracked commands to send, in order; taken once.
  std::vector<PipelineCommand> take_sent() { return std::move(sent_); }
  const CommandAcknowledgement& acknowledgement() const { return ack_; }

  // The answer once settled (kept from then on); none while pending.
  const std::optional<Reply>& poll(const PipelineState& state) {
    if (answer_) return answer_;
    auto acknowledged = ack_.poll(state);
    if (auto* failed = std::get_if<acknowledgement::Failed>(&acknowledged)) {
      answer_ = std::unexpected(std::move(failed->error));
    } else if (std::holds_alternative<acknowledgement::Acknowledged>(acknowledged)) {
      if (snapshot_) {
        answer_ = std::move(*snapshot_).render(state);
        snapshot_.reset();
      } else {
        auto answer = poller_(state);
        if (auto* s = std::get_if<poll::Settled>(&answer)) answer_ = std::move(s->reply);
        if (auto* f = std::get_if<poll::Failed>(&answer)) answer_ = std::unexpected(std::move(f->error));
      }
    }
    return answer_;
  }

 private:
  std::vector<PipelineCommand> sent_;
  CommandAcknowledgement ack_;
  std::optional<Snapshot> snapshot_;
  Poller poller_;
  std::optional<Reply> answer_;
};

// The real pipeline, one command at a time.
struct ControlShow {
  explicit ControlShow(PipelineConfig config = {}) : pipeline(rig.build(std::move(config))) { publish(); }

  ControlContext context() const { return ControlContext{state, ui_timings}; }

  // Hands each command to the dispatcher in order, then builds the next
  // state.
  const PipelineState& send(std::vector<PipelineCommand> commands) {
    for (auto& c : commands) pipeline->handle_command(std::move(c));
    return publish();
  }
  const PipelineState& publish() {
    state = pipeline->build_state();
    return state;
  }

  // A request's whole road: apply, track, send, the next state, one poll.
  std::optional<Reply> run(MutationResult applied) {
    if (!applied) return std::unexpected(std::move(applied.error()));
    if (auto* now = std::get_if<outcome::Immediate>(&applied->value)) return Reply(std::move(now->value));
    Request request(std::move(*applied));
    send(request.take_sent());
    return request.poll(state);
  }

  PipelineRig rig;
  std::unique_ptr<Pipeline> pipeline;
  PipelineState state;
  std::array<double, 2> ui_timings{};
};

// The token of a tracked command; 0 for any other.
inline std::uint64_t tracked_token(const PipelineCommand& command) {
  const auto* t = std::get_if<PipelineCommand::Tracked>(&command.value);
  return t ? t->token : 0;
}

// The batch token of a (tracked) clip-edit batch; 0 for any other command.
inline std::uint64_t clip_edit_token(const PipelineCommand& command) {
  if (const auto* t = std::get_if<PipelineCommand::Tracked>(&command.value)) {
    return t->command ? clip_edit_token(*t->command) : 0;
  }
  const auto* c = std::get_if<PipelineCommand::Clip>(&command.value);
  if (!c || !c->command) return 0;
  const auto* edits = std::get_if<ClipCommand::ApplyClipEdits>(&c->command->value);
  return edits ? edits->token : 0;
}

// A show thread that answers only as scripted. `state` is the base the test
// fills (clips, DACs, arming); publish() adds the receipts given so far.
struct FakeShowThread {
  PipelineState state = PipelineState::make_default();
  std::vector<PipelineCommand> received;  // every command sent, in order

  void send(std::vector<PipelineCommand> commands) {
    for (auto& c : commands) received.push_back(std::move(c));
  }
  std::vector<std::uint64_t> received_tokens() const {
    std::vector<std::uint64_t> out;
    for (const auto& c : received) out.push_back(tracked_token(c));
    return out;
  }

  void receipt(std::uint64_t token, std::optional<ControlError> error = std::nullopt) {
    receipts.push(CommandReceipt{std::move(error), nullptr, token});
  }
  // Receipts of other requests that push the oldest out of the history.
  void other_receipts(std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) receipts.push(CommandReceipt{std::nullopt, nullptr, 0});
  }
  void clip_edit_receipt(std::uint64_t token, ClipEditStatus status,
                         std::vector<std::uint64_t> created = {}) {
    ClipEditReceipt r;
    r.applied = std::move(created);
    r.status = std::move(status);
    r.token = token;
    clip_edits.push_back(std::move(r));
  }

  // The DAC list and arm states the next states publish.
  void set_dacs(std::vector<DacState> dacs) {
    state.dacs = std::make_shared<const std::vector<DacState>>(std::move(dacs));
  }
  void set_arming(std::vector<dac::DacArmingState> arming) {
    state.dac_arming = std::make_shared<const std::vector<dac::DacArmingState>>(std::move(arming));
  }
  // Answers every tracked command received so far that has no receipt yet.
  void acknowledge_all() {
    for (const auto& c : received) {
      const std::uint64_t token = tracked_token(c);
      if (token != 0 && !receipts.find(token)) receipt(token);
    }
  }

  const PipelineState& publish() {
    state.command_receipts = receipts;
    state.clip_edit_receipts = std::make_shared<const std::vector<ClipEditReceipt>>(clip_edits);
    ++state.state_builds;
    return state;
  }

  CommandReceipts receipts;
  std::vector<ClipEditReceipt> clip_edits;
};

// What a request's reply reads as, for failure output and comparisons:
// "pending", "error <code>: <message>", the body's JSON text or "no body".
inline std::string reply_text(const std::optional<Reply>& reply) {
  if (!reply) return "pending";
  if (!*reply) return "error " + std::string(wire_name(reply->error().code)) + ": " + reply->error().message;
  return **reply ? engine::json::to_text(***reply) : "no body";
}

// "not refused", or the refusal's code and message.
inline std::string error_text(const MutationResult& r) {
  if (r) return "not refused";
  return std::string(wire_name(r.error().code)) + ": " + r.error().message;
}

}  // namespace quorvexia::runtime::testing
