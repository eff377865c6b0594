#pragma once

// The macro-assignment request: assign a target to one of a clip's six
// macros, change one assignment's range, inversion or layer scope, or remove
// it. The edits are tried on a copy of the clip, sent as one batch, and the
// reply is the macro's assignment list from the state in which the batch's
// receipt arrived — the same list the read route answers.
//
// Thread ownership: the host thread; reads only the published state.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "engine/clip/macros/macro_target.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime::macro_assignments {

// Each operation addresses an assignment by its slot: the target and, for a
// layer-scoped one, its layer.
struct Assign {
  std::optional<std::uint64_t> layer_id;  // none: the selected layer of this clip, else its first
  engine::clip::MacroTarget target;
};
struct Update {
  std::optional<std::uint64_t> layer_id;
  engine::clip::MacroTarget target;
  std::optional<std::array<float, 2>> range;  // low, high; kept within the target's bounds
  std::optional<bool> inverted;
  std::optional<bool> all_layers;
};
struct Remove {
  std::optional<std::uint64_t> layer_id;
  engine::clip::MacroTarget target;
};
using MacroAssignmentOp = std::variant<Assign, Update, Remove>;

struct EditMacroAssignmentMutation final : Mutation {
  std::optional<std::uint64_t> clip_id;  // none: the selected clip
  std::size_t macro_index = 0;           // 0 to 5; shown as 1 to 6
  MacroAssignmentOp op;
  MutationResult apply(const ControlContext& context) && override;
};

// {"macro" (one-based), "value" (null when not finite), "assignments": [{
// "all_layers", "inverted", "layer_id", "range", "slot": {"layer_id",
// "target"}, "target"}]}, in list order. `macro_index` is 0 to 5.
engine::json::Value macro_assignments_json(const engine::clip::Clip& clip, std::size_t macro_index);

}  // namespace quorvexia::runtime::macro_assignments
