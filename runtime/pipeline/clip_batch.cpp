// Clip-edit batch admission and application.
#include "runtime/pipeline/clip_batch.hpp"

#include <algorithm>

namespace quorvexia::runtime {

namespace {
constexpr std::uint8_t kLayerAddEdit = 1;
constexpr std::uint8_t kModulatorEdit = 13;
constexpr std::uint8_t kMacroValueEdit = 14;

bool adds_modulator(const ClipEdit& edit) { return edit.variant == kModulatorEdit && edit.form <= 2; }
}  // namespace

bool is_structural(const ClipEdit& edit) {
  if (edit.variant == kLayerAddEdit) return true;
  if (edit.variant != kModulatorEdit) return false;
  return edit.form <= 2 || edit.form == 5 || edit.form == 6;
}

ClipEditStatus validate_clip_edit_batch(std::span<const ClipEdit> edits) {
  using K = ClipEditStatus::Kind;
  if (edits.empty()) return ClipEditStatus{K::EmptyBatch, std::nullopt};
  if (edits.size() > kMaxClipEditBatch) return ClipEditStatus{K::BatchTooLarge, std::nullopt};
  if (std::count_if(edits.begin(), edits.end(), is_structural) >= 2) {
    return ClipEditStatus{K::TooManyStructuralEdits, std::nullopt};
  }
  return ClipEditStatus{K::Applied, std::nullopt};
}

ClipBatchApplyResult apply_clip_edit_batch_to_clip(engine::clip::Clip& clip, std::span<const ClipEdit> edits,
                                                   ClipEditApplier& applier) {
  ClipBatchApplyResult result;
  result.status = validate_clip_edit_batch(edits);
  if (result.status.kind != ClipEditStatus::Kind::Applied) return result;

  std::optional<std::pair<std::size_t, ClipEditError>> first_failure;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const ClipEdit& edit = edits[i];
    auto outcome = applier.apply(clip, edit);
    if (!outcome) {
      if (!first_failure) first_failure.emplace(i, std::move(outcome.error()));
      continue;
    }
    if (edit.variant != kMacroValueEdit) applier.sync_single_param_links(clip, edit);
    if (outcome->created) {
      result.created.push_back(*outcome->created);
      // The edit names the modulator type counted from one; 0 stays 0.
      if (adds_modulator(edit)) {
        result.added_modulator_types.push_back(edit.value == 0 ? 0
                                                               : static_cast<std::uint8_t>(edit.value - 1));
      }
    }
    ++result.applied;
  }
  if (!first_failure) {
    result.status = ClipEditStatus{ClipEditStatus::Kind::Applied, std::nullopt};
  } else if (result.applied > 0) {
    result.status = ClipEditStatus{ClipEditStatus::Kind::PartiallyApplied, std::nullopt};
  } else {
    result.status = ClipEditStatus{ClipEditStatus::Kind::EditFailed, std::move(first_failure->second)};
    result.failed_index = first_failure->first;
  }
  return result;
}

ClipEditReceipt ClipBatchApplyResult::receipt(std::uint64_t token) const {
  ClipEditReceipt r;
  r.applied = created;
  r.status = status;
  r.failed_index = status.kind == ClipEditStatus::Kind::EditFailed ? failed_index : 0;
  r.token = token;
  return r;
}

}  // namespace quorvexia::runtime
