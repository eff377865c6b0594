// Command tracking: tokens for a request's commands and the acknowledgement
// that settles on their receipts.

#include "runtime/control/dispatch/acknowledgement.hpp"

#include <algorithm>

#include "runtime/control/dispatch/seam.hpp"
#include "runtime/pipeline/command/tokens.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

TrackedCommands ControlContext::track_commands(std::vector<PipelineCommand> commands) {
  TrackedCommands out;
  std::vector<std::uint64_t> tokens;
  tokens.reserve(commands.size());
  out.commands.reserve(commands.size());
  for (PipelineCommand& command : commands) {
    const std::uint64_t token = next_clip_edit_token();
    tokens.push_back(token);
    out.commands.push_back(PipelineCommand::tracked(std::move(command), token));
  }
  out.acknowledgement = CommandAcknowledgement(std::move(tokens));
  return out;
}

TrackedCommands ControlContext::track_commands(PipelineCommand command) {
  std::vector<PipelineCommand> commands;
  commands.push_back(std::move(command));
  return track_commands(std::move(commands));
}

AcknowledgementAnswer CommandAcknowledgement::poll(const PipelineState& state) {
  if (tokens_.empty()) return acknowledgement::Acknowledged{};
  const auto& log = state.command_receipts.log();
  if (log.empty()) return acknowledgement::Pending{};

  // One pass over the receipts, oldest first: each waiting token takes the
  // first receipt that carries it. Requests send few commands, so the
  // inner look-up over the waiting tokens stays short.
  std::vector<const CommandReceipt*> found(tokens_.size(), nullptr);
  std::size_t missing = tokens_.size();
  // The live receipts are the first chunk from its retired ones on, then
  // every later chunk whole.
  std::uint64_t skip = log.start();
  for (const auto& chunk : *log.chunk_list()) {
    for (std::size_t k = skip; k < chunk->size() && missing > 0; ++k) {
      const CommandReceipt& receipt = (*chunk)[k];
      for (std::size_t i = 0; i < tokens_.size(); ++i) {
        if (!found[i] && tokens_[i] == receipt.token) {
          found[i] = &receipt;
          --missing;
          break;
        }
      }
    }
    if (missing == 0) break;
    skip = 0;
  }

  // Walk the tokens in request order: answered ones leave, the first
  // refusal among them is the request's error.
  const CommandReceipt* refused = nullptr;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tokens_.size(); ++i) {
    if (!found[i]) {
      tokens_[kept++] = tokens_[i];
    } else if (!refused && found[i]->error) {
      refused = found[i];
    }
  }
  tokens_.resize(kept);
  if (refused) return acknowledgement::Failed{*refused->error};
  if (!tokens_.empty()) return acknowledgement::Pending{};
  return acknowledgement::Acknowledged{};
}

}  // namespace quorvexia::runtime
