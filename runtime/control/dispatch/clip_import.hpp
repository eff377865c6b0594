#pragma once

// Adding a whole clip to the grid: a clip handed over from outside (parsed
// from its stored JSON form, or taken from a library pack) and the copy of
// a clip of the show. Both check the clip as a project file would need it,
// give it a fresh id and the requested cell, and answer with the new clip.
//
// Thread ownership: the host thread; the clip-id counter is the only shared
// value changed (atomically).

#include <cstdint>

#include "engine/clip/model/clip.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime {

// Checks, in order: at least one layer ("a clip must contain at least one
// layer"); per layer an id no earlier layer has ("duplicate layer ids"), an
// opacity within 0..=1, a valid graph, valid draw objects; modulation ids
// that can be made stable ("invalid modulation identities"); a free cell
// (cell_occupied, one-based). Then a fresh clip id, the cell, no library
// origin; layer, node and modulation ids stay, being local to the clip.
struct ImportClipMutation final : Mutation {
  engine::clip::Clip clip;
  std::uint64_t row = 0;     // from 0
  std::uint64_t column = 0;  // from 0
  ImportClipMutation(engine::clip::Clip c, std::uint64_t r, std::uint64_t col)
      : clip(std::move(c)), row(r), column(col) {}
  MutationResult apply(const ControlContext& context) && override;
};

// A copy of a clip of the show, imported at the cell.
struct DuplicateClipMutation final : Mutation {
  std::uint64_t clip_id = 0;
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  DuplicateClipMutation(std::uint64_t id, std::uint64_t r, std::uint64_t c)
      : clip_id(id), row(r), column(c) {}
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime
