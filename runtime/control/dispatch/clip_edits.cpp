// Clip-edit batches of the control API: the check on a copy, the batch
// command with its token, the receipt poller and the error mappings.

#include "runtime/control/dispatch/clip_edits.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <variant>

#include "engine/json/error.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/tokens.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime::clip_edits {

namespace {

using engine::clip::WriteTarget;
using engine::graph::GraphError;
using K = ClipEditStatus::Kind;

std::string key_list(const std::vector<std::string>& keys) {
  std::string out = "[";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) out += ", ";
    out += engine::json::quote_debug(keys[i]);
  }
  return out + "]";
}

PollAnswer settle(std::optional<Snapshot>& snapshot, const PipelineState& state,
                  std::optional<std::uint64_t> created_id = std::nullopt) {
  auto rendered = std::move(*snapshot).render(state);
  snapshot.reset();
  if (!rendered) return poll::Failed{std::move(rendered.error())};
  if (created_id && *rendered && (*rendered)->object()) {
    (*rendered)->object()->push_back({"created_id", engine::json::Value(*created_id)});
    engine::json::normalize_members(*(*rendered)->object());
  }
  return poll::Settled{std::move(*rendered)};
}

// Renders the snapshot once the batch has applied; a refusal is the answer.
struct SnapshotPoller {
  std::uint64_t token = 0;
  std::optional<Snapshot> snapshot;

  PollAnswer operator()(const PipelineState& state) {
    auto receipt = applied_receipt(state, token);
    if (auto* answer = std::get_if<PollAnswer>(&receipt)) return std::move(*answer);
    return settle(snapshot, state);
  }
};

// As the snapshot poller, with the id the batch created beside an object
// reply.
struct CreatedPoller {
  std::uint64_t token = 0;
  std::optional<Snapshot> snapshot;
  std::string label;

  PollAnswer operator()(const PipelineState& state) {
    auto receipt = applied_receipt(state, token);
    if (auto* answer = std::get_if<PollAnswer>(&receipt)) return std::move(*answer);
    const ClipEditReceipt* applied = std::get<const ClipEditReceipt*>(receipt);
    if (applied->applied.empty()) {
      snapshot.reset();
      return poll::Failed{
          ControlError{ErrorCode::BadRequest, fmt::format("{} create receipt had no id", label)}};
    }
    return settle(snapshot, state, applied->applied.front());
  }
};

// Tries the edits on a copy of the clip; the first failure is the answer.
std::optional<ControlError> try_on_copy(const engine::clip::Clip& clip, const std::vector<ClipEdit>& edits) {
  engine::clip::Clip copy = clip;
  for (const ClipEdit& edit : edits) {
    auto applied = engine::clip::apply_clip_edit(copy, edit);
    if (!applied) return clip_edit_error(applied.error());
  }
  return std::nullopt;
}

PipelineCommand batch_command(std::uint64_t clip_id, std::vector<ClipEdit> edits, std::uint64_t token) {
  return PipelineCommand::from(ClipCommand(ClipCommand::ApplyClipEdits{clip_id, std::move(edits), token}));
}

const ClipEditReceipt* find_receipt(const PipelineState& state, std::uint64_t token) {
  if (!state.clip_edit_receipts) return nullptr;
  for (const auto& r : *state.clip_edit_receipts) {
    if (r.token == token) return &r;
  }
  return nullptr;
}

}  // namespace

std::variant<PollAnswer, const ClipEditReceipt*> applied_receipt(const PipelineState& state,
                                                                 std::uint64_t token) {
  const ClipEditReceipt* receipt = find_receipt(state, token);
  if (!receipt) return PollAnswer(poll::NotYet{});
  if (receipt->status.kind == K::PartiallyApplied) {
    return PollAnswer(poll::Failed{ControlError{
        ErrorCode::BadRequest, "clip edit partially applied; authoritative state must be re-read"}});
  }
  if (receipt->status.kind != K::Applied) return PollAnswer(poll::Failed{receipt_error(receipt->status)});
  return receipt;
}

MutationResult poll_clip_edits_snapshot(const engine::clip::Clip& clip, std::vector<ClipEdit> edits,
                                        Snapshot snapshot) {
  if (auto refused = try_on_copy(clip, edits)) return std::unexpected(std::move(*refused));
  const std::uint64_t token = next_clip_edit_token();
  return MutationOutcome(outcome::Poll{batch_command(clip.id, std::move(edits), token),
                                       SnapshotPoller{token, std::move(snapshot)}});
}

MutationResult poll_clip_edit_snapshot(const engine::clip::Clip& clip, ClipEdit edit, Snapshot snapshot) {
  std::vector<ClipEdit> edits;
  edits.push_back(std::move(edit));
  return poll_clip_edits_snapshot(clip, std::move(edits), std::move(snapshot));
}

MutationResult poll_clip_edit_created(const engine::clip::Clip& clip, ClipEdit edit, Snapshot snapshot,
                                      std::string label) {
  std::vector<ClipEdit> edits;
  edits.push_back(std::move(edit));
  if (auto refused = try_on_copy(clip, edits)) return std::unexpected(std::move(*refused));
  const std::uint64_t token = next_clip_edit_token();
  return MutationOutcome(outcome::Poll{batch_command(clip.id, std::move(edits), token),
                                       CreatedPoller{token, std::move(snapshot), std::move(label)}});
}

std::expected<WriteTarget, ControlError> pin_write_target(const engine::clip::ClipModulationState& modulation,
                                                          const WriteTarget& target) {
  const auto* m = std::get_if<WriteTarget::Modulator>(&target.target);
  const auto* by_position =
      m ? std::get_if<engine::clip::ModulatorRef::ByPosition>(&m->modulator.ref) : nullptr;
  if (!by_position) return target;
  const auto* found = modulation.find_modulator(by_position->kind, by_position->position);
  if (!found) {
    return std::unexpected(
        ControlError{ErrorCode::ModulatorNotFound,
                     fmt::format("modulator {} position {} not found", engine::clip::name(by_position->kind),
                                 by_position->position)});
  }
  return WriteTarget::modulator(engine::clip::ModulatorRef::by_id(found->id), m->param);
}

ControlError receipt_error(const ClipEditStatus& status) {
  switch (status.kind) {
    case K::ClipNotFound:
      return ControlError{ErrorCode::ClipNotFound, "clip no longer exists"};
    case K::EmptyBatch:
      return ControlError{ErrorCode::BadRequest, "clip edit batch is empty"};
    case K::BatchTooLarge:
      return ControlError{ErrorCode::RequestTooLarge, "clip edit batch is too large"};
    case K::TooManyStructuralEdits:
      return ControlError{ErrorCode::BadRequest, "creation edits must be sent in a one-operation batch"};
    case K::EditFailed:
      if (status.error) return clip_edit_error(*status.error);
      break;
    case K::Applied:
    case K::PartiallyApplied:
      break;
  }
  // Only refusals are mapped; a caller that hands an accepted status gets the
  // partial-application answer, the one that tells it to re-read.
  return ControlError{ErrorCode::BadRequest,
                      "clip edit partially applied; authoritative state must be re-read"};
}

ControlError clip_edit_error(const ClipEditError& error) {
  using E = ClipEditError;
  return std::visit(
      [&](const auto& e) -> ControlError {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, E::Graph>) {
          return graph_error(e.error);
        } else {
          ErrorCode code = ErrorCode::BadRequest;
          if constexpr (std::is_same_v<T, E::LayerNotFound>) code = ErrorCode::LayerNotFound;
          if constexpr (std::is_same_v<T, E::NotAGraphLayer>) code = ErrorCode::NotNodeGraphLayer;
          if constexpr (std::is_same_v<T, E::ModulatorNotFound>) code = ErrorCode::ModulatorNotFound;
          if constexpr (std::is_same_v<T, E::RoutingNotFound>) code = ErrorCode::RoutingNotFound;
          if constexpr (std::is_same_v<T, E::IdentityExhausted>) code = ErrorCode::ServerBusy;
          if constexpr (std::is_same_v<T, E::MacroAssignmentNotFound>)
            code = ErrorCode::MacroAssignmentNotFound;
          return ControlError{code, error.message()};
        }
      },
      error.error);
}

ControlError graph_error(const GraphError& error) {
  if (const auto* e = error.get_if<GraphError::UnknownInputKey>()) {
    return ControlError{
        ErrorCode::PortNotFound,
        fmt::format("input port {} not found on node stable_id {} (available: {})",
                    engine::json::quote_debug(e->key), e->node_stable_id, key_list(e->available))};
  }
  if (const auto* e = error.get_if<GraphError::UnknownOutputKey>()) {
    return ControlError{
        ErrorCode::PortNotFound,
        fmt::format("output port {} not found on node stable_id {} (available: {})",
                    engine::json::quote_debug(e->key), e->node_stable_id, key_list(e->available))};
  }
  if (const auto* e = error.get_if<GraphError::TypeMismatch>()) {
    return ControlError{ErrorCode::InvalidGraph,
                        fmt::format("type mismatch: output is {}, input expects {}",
                                    engine::graph::name(e->from_type), engine::graph::name(e->to_type))};
  }
  ErrorCode code = ErrorCode::InvalidGraph;
  if (error.is<GraphError::MissingNode>() || error.is<GraphError::MissingStableId>())
    code = ErrorCode::NodeNotFound;
  if (error.is<GraphError::CannotRemoveOutput>()) code = ErrorCode::CannotRemoveOutputNode;
  return ControlError{code, error.message()};
}

}  // namespace quorvexia::runtime::clip_edits
