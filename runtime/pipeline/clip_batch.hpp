// Clip-edit batches: the admission rules of a batch, its application to one
// clip edit by edit (not transactional: every edit is tried), and the one
// status the per-edit outcomes make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "runtime/pipeline/command/clip_edit.hpp"
#include "runtime/pipeline/state.hpp"

namespace quorvexia::runtime {

inline constexpr std::size_t kMaxClipEditBatch = 256;

// What applying one edit reported: the id of what it added, if anything.
struct ClipEditOutcome {
  std::optional<std::uint64_t> created;
};

// The clip model's operations a batch uses.
class ClipEditApplier {
 public:
  virtual ~ClipEditApplier() = default;
  // Applies one edit; a refused edit leaves the clip as it was.
  virtual std::expected<ClipEditOutcome, ClipEditError> apply(engine::clip::Clip& clip,
                                                              const ClipEdit& edit) = 0;
  // Moves macro links that drive only the written parameter to its new value.
  virtual void sync_single_param_links(engine::clip::Clip& clip, const ClipEdit& edit) = 0;
};

// Structural edits create things inside a clip; a batch holds at most one.
bool is_structural(const ClipEdit& edit);

struct ClipBatchApplyResult {
  std::vector<std::uint64_t> created;
  std::vector<std::uint8_t> added_modulator_types;  // zero-based
  ClipEditStatus status;
  std::size_t failed_index = 0;
  std::size_t applied = 0;

  ClipEditReceipt receipt(std::uint64_t token) const;
};

// EmptyBatch, BatchTooLarge, TooManyStructuralEdits, or Applied (admissible).
ClipEditStatus validate_clip_edit_batch(std::span<const ClipEdit> edits);
ClipBatchApplyResult apply_clip_edit_batch_to_clip(engine::clip::Clip& clip, std::span<const ClipEdit> edits,
                                                   ClipEditApplier& applier);

}  // namespace quorvexia::runtime
