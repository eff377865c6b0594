// Clip-edit batches: the admission rules of a batch, its application to one
// clip edit by edit (not transactional: every edit is tried), and the one
// status the per-edit outcomes make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "runtime/pipeline/command/clip_edit.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

inline constexpr std::size_t kMaxClipEditBatch = 256;

// Structural edits create things inside a clip (a node, a modulator, a
// routing); a batch holds at most one.
bool is_structural(const ClipEdit& edit);
// Whether the edit adds a modulator (plain, connected, or ensured connected).
bool adds_modulator(const ClipEdit& edit);

struct ClipBatchApplyResult {
  std::vector<std::uint64_t> created;
  std::vector<std::uint8_t> added_modulator_types;  // ModulatorType positions
  ClipEditStatus status;
  std::size_t failed_index = 0;
  std::size_t applied = 0;

  ClipEditReceipt receipt(std::uint64_t token) const;
};

// EmptyBatch, BatchTooLarge, TooManyStructuralEdits, or Applied (admissible).
ClipEditStatus validate_clip_edit_batch(std::span<const ClipEdit> edits);
// Applies an admissible batch edit by edit with the clip model's
// apply_clip_edit; a refused edit leaves the clip as it was and the rest go on.
ClipBatchApplyResult apply_clip_edit_batch_to_clip(engine::clip::Clip& clip, std::span<const ClipEdit> edits);

}  // namespace quorvexia::runtime
