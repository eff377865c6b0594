#pragma once

// The cue authoring requests: create and patch cue lists and cues. A patch's
// values are checked against the newest published state before anything is
// sent; a creation answers with the id the show thread gave the new list or
// cue, which it finds in the published recent creations by the token it sent.
//
// Thread ownership: the host thread; reads only the published state.

#include <cstdint>

#include "runtime/control/dispatch/seam.hpp"
#include "runtime/cue/patch.hpp"

namespace quorvexia::runtime {

// {"cue_list_id": id} once the list exists; a list without "name" is named
// "List".
struct CreateCueListMutation final : Mutation {
  CueListPatch patch;
  MutationResult apply(const ControlContext& context) && override;
};
// The cue state as reply.
struct PatchCueListMutation final : Mutation {
  CueListPatch patch;
  std::uint64_t list_id = 0;
  MutationResult apply(const ControlContext& context) && override;
};
// {"cue_item_id": id} once the cue exists; "index" may equal the cue count
// (the cue goes last).
struct CreateCueItemMutation final : Mutation {
  CueItemPatch patch;
  std::uint64_t list_id = 0;
  MutationResult apply(const ControlContext& context) && override;
};
// The cue state as reply; "index" must name an existing position.
struct PatchCueItemMutation final : Mutation {
  CueItemPatch patch;
  std::uint64_t list_id = 0;
  std::uint64_t item_id = 0;
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime
