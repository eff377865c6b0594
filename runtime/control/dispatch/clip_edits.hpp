#pragma once

// Changes inside a clip travel to the show thread as clip edits: a request
// tries its edits on a private copy of the clip first, so an edit that cannot
// apply is refused before anything is sent, then sends them as one batch
// with a token of its own and settles on the batch's clip-edit receipt in a
// later state. Also: the mappings from edit, graph and batch failures to
// control errors, which the show thread's receipts share.
//
// Thread ownership: the host thread; only the token counter is shared
// (atomic).

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/write.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/control/dispatch/seam.hpp"
#include "runtime/pipeline/command/clip_edit.hpp"

namespace quorvexia::runtime {

struct ClipEditStatus;

namespace clip_edits {

// Steps: try the edits on a copy of the clip (the first failure is the
// answer, nothing is sent), take a token, and answer Poll with the batch
// command and a poller that renders the snapshot once the batch's receipt
// says it applied.
MutationResult poll_clip_edits_snapshot(const engine::clip::Clip& clip, std::vector<ClipEdit> edits,
                                        Snapshot snapshot);
MutationResult poll_clip_edit_snapshot(const engine::clip::Clip& clip, ClipEdit edit, Snapshot snapshot);
// For one edit that creates something (a modulator, a routing): once the
// batch applied, the snapshot's reply with "created_id" added when it is an
// object; "{label} create receipt had no id" when the receipt names none.
MutationResult poll_clip_edit_created(const engine::clip::Clip& clip, ClipEdit edit, Snapshot snapshot,
                                      std::string label);

// A modulator target named by kind and position becomes the same target
// naming the modulator's id: "modulator {kind} position {n} not found".
std::expected<engine::clip::WriteTarget, ControlError> pin_write_target(
    const engine::clip::ClipModulationState& modulation, const engine::clip::WriteTarget& target);

// The batch's receipt once it says the batch applied; before that, not yet
// (no receipt) or the refusal.
std::variant<PollAnswer, const ClipEditReceipt*> applied_receipt(const PipelineState& state,
                                                                 std::uint64_t token);

ControlError receipt_error(const ClipEditStatus& status);
ControlError clip_edit_error(const ClipEditError& error);
ControlError graph_error(const engine::graph::GraphError& error);

}  // namespace clip_edits
}  // namespace quorvexia::runtime
