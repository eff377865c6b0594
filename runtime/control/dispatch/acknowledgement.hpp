#pragma once

// Command tracking: every command a request sends goes out wrapped with a
// token of its own, and the show thread answers each token with exactly one
// receipt in a later published state. A request's acknowledgement holds the
// tokens still waiting and tells, from any newer state, whether all have
// been answered, whether one was refused, or whether it must wait on.
//
// Thread ownership: tracking may run on any thread (the token counter is
// atomic); polling runs on the host thread and only reads the state.

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "runtime/control/dispatch/error.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"

namespace quorvexia::runtime {

struct PipelineState;

// An acknowledgement's answer for one state.
namespace acknowledgement {
struct Acknowledged {};  // no token waits any more
struct Pending {};
struct Failed {
  ControlError error;  // the refused command given first among those answered
};
}  // namespace acknowledgement
using AcknowledgementAnswer =
    std::variant<acknowledgement::Acknowledged, acknowledgement::Pending, acknowledgement::Failed>;

class CommandAcknowledgement {
 public:
  CommandAcknowledgement() = default;
  explicit CommandAcknowledgement(std::vector<std::uint64_t> tokens) : tokens_(std::move(tokens)) {}

  // Removes every waiting token whose receipt the state holds (each looked
  // up from the oldest receipt); a refusal fails the request even when later
  // tokens are still waiting, and tokens answered here are not looked for
  // again. A receipt that has left the state's history before its token was
  // found is never found: the request then waits until its transport gives
  // up on it.
  AcknowledgementAnswer poll(const PipelineState& state);

  // The tokens still waiting, in the order the commands were given.
  std::span<const std::uint64_t> waiting() const { return tokens_; }

 private:
  std::vector<std::uint64_t> tokens_;
};

// Commands wrapped for sending, in the given order, and the acknowledgement
// that waits for their receipts.
struct TrackedCommands {
  std::vector<PipelineCommand> commands;
  CommandAcknowledgement acknowledgement;
};

}  // namespace quorvexia::runtime
