#pragma once

// The cue playback requests: go to a cue, play, pause, stop, next, previous,
// select a list, delete a list, delete a cue. Each checks its ids against the
// newest published cue state and hands the show thread one or two commands;
// the reply is rendered from the state that acknowledged them.
//
// Thread ownership: the host thread; reads only the published state.

#include <cstddef>
#include <cstdint>

#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime {

// Selects the list, then plays it from the item at `index` (zero-based),
// also when the list is already active.
struct CueGoToMutation final : Mutation {
  std::uint64_t list_id = 0;
  std::size_t index = 0;
  MutationResult apply(const ControlContext& context) && override;
};

// The transport: no checks, the cue state as reply.
struct CuePlayMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};
struct CuePauseMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};
struct CueStopMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};
struct CueNextMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};
struct CuePreviousMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};

// {"cue_list_id": id}
struct SelectCueListMutation final : Mutation {
  std::uint64_t list_id = 0;
  MutationResult apply(const ControlContext& context) && override;
};
// {"deleted": list id}
struct DeleteCueListMutation final : Mutation {
  std::uint64_t list_id = 0;
  MutationResult apply(const ControlContext& context) && override;
};
// {"deleted": item id}; the item is found by its id, not its position.
struct DeleteCueItemMutation final : Mutation {
  std::uint64_t list_id = 0;
  std::uint64_t item_id = 0;
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime
